import type { PauseShow } from "../state.ts";

/** The countdown back into the game, and the short "unfreeze" line after it. */
export function PauseOverlay(props: { show: Exclude<PauseShow, null> }) {
  const unfreeze = props.show === "unfreeze";
  return (
    <div
      role="status"
      aria-live="assertive"
      className="fixed inset-0 z-[45] grid place-items-center bg-black/80 text-center text-red-100"
    >
      <div>
        <p className="text-7xl font-black" data-countdown>
          {unfreeze ? "⚡ UNFREEZE ⚡" : props.show}
        </p>
        <p className="mt-2 text-sm font-bold tracking-widest">
          {unfreeze ? "DEVIL MODE RESUMED" : "DEVIL MODE RESUMING"}
        </p>
      </div>
    </div>
  );
}

/** The last five seconds of a lost game. */
export function DeathLine(props: { line: string }) {
  return (
    <div
      role="alert"
      className="fixed inset-0 z-[45] grid place-items-center bg-black p-6 text-center"
    >
      <p className="devil-death text-4xl font-black text-red-600">
        {props.line}
      </p>
    </div>
  );
}
