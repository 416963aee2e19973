import { translator, type TextKey } from "../../foundation/i18n/translate.ts";
import { BAD_REASONS } from "./voteStore.ts";

/** What each stored reason reads as; the stored value stays the English one. */
const REASON_TEXTS: Readonly<Record<(typeof BAD_REASONS)[number], TextKey>> = {
  Wrong: "vote_reason_wrong",
  Slow: "vote_reason_slow",
  Hallucinated: "vote_reason_hallucinated",
  "Didn't follow prompt": "vote_reason_ignored_prompt",
  "Too long": "vote_reason_too_long",
  "Too short": "vote_reason_too_short",
  "Personality broke": "vote_reason_personality_broke",
  Other: "vote_reason_other",
};

/** The reasons under a reply voted bad; the chosen one is marked. */
export function VoteReasons(props: {
  chosen: string | null;
  onChoose: (reason: string) => void;
  language: string;
}) {
  const t = translator(props.language);
  return (
    <div
      role="group"
      aria-label={t("vote_reasons_label")}
      className="space-y-2 rounded-xl border border-rose-200 bg-rose-50 p-2 text-xs dark:border-rose-900 dark:bg-rose-950"
    >
      <p className="font-semibold text-rose-800 dark:text-rose-200">
        {t("vote_reasons_title")}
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
            {props.chosen === reason
              ? `● ${t(REASON_TEXTS[reason])}`
              : t(REASON_TEXTS[reason])}
          </button>
        ))}
      </div>
    </div>
  );
}
