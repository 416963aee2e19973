import { BAD_REASONS } from "./voteStore.ts";

/** The reasons under a reply voted bad; the chosen one is marked. */
export function VoteReasons(props: {
  chosen: string | null;
  onChoose: (reason: string) => void;
}) {
  return (
    <div
      role="group"
      aria-label="Why was this response bad?"
      className="space-y-2 rounded-xl border border-rose-200 bg-rose-50 p-2 text-xs dark:border-rose-900 dark:bg-rose-950"
    >
      <p className="font-semibold text-rose-800 dark:text-rose-200">
        Help us improve: Why was this response bad?
      </p>
      <div className="flex flex-wrap gap-1">
        {BAD_REASONS.map((reason) => (
          <button
            key={reason}
            type="button"
            aria-pressed={props.chosen === reason}
            className="rounded-full border border-rose-300 bg-white px-2 py-0.5 hover:bg-rose-100 aria-pressed:bg-rose-600 aria-pressed:text-white dark:border-rose-800 dark:bg-slate-900"
            onClick={() => props.onChoose(reason)}
          >
            {props.chosen === reason ? `● ${reason}` : reason}
          </button>
        ))}
      </div>
    </div>
  );
}
