interface Props {
  showBypass: boolean;
  onBypass: () => void;
}

export function LoadingScreen({ showBypass, onBypass }: Props) {
  return (
    <main
      className="grid min-h-screen place-items-center p-6 text-center"
      aria-busy="true"
    >
      <div className="space-y-3">
        <h1 className="text-3xl font-bold text-indigo-600 sm:text-4xl dark:text-indigo-300">
          The Glimmet Den
        </h1>
        <p role="status" className="text-slate-600 dark:text-slate-300">
          Launching Neural Swarm...
        </p>
        {showBypass ? (
          <div className="space-y-2 pt-4">
            <button type="button" className="btn-primary" onClick={onBypass}>
              Bypass Stuck Load
            </button>
            <p className="text-sm text-slate-500 dark:text-slate-400">
              Connection slow? Force entry to the Box.
            </p>
          </div>
        ) : null}
      </div>
    </main>
  );
}
