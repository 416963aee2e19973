import { translate } from "../../foundation/i18n/translate.ts";
import { useTyping } from "./turnActions.ts";

/** Under a failed reply: why it failed and a Retry that is always in view. */
export function FailureNotice(props: {
  language: string;
  reason: string;
  onRetry: () => void;
}) {
  const typing = useTyping();
  return (
    <div
      data-failure-notice=""
      className="flex flex-wrap items-center gap-2 rounded-xl border border-amber-300 bg-amber-50 p-2 text-sm text-amber-900 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-100"
    >
      <p className="min-w-0 flex-1 break-words">
        <span className="font-semibold">
          {translate("reply_failure_why", props.language)}{" "}
        </span>
        {props.reason}
      </p>
      <button
        type="button"
        className="btn-secondary"
        disabled={typing}
        onClick={props.onRetry}
      >
        {translate("reply_retry", props.language)}
      </button>
    </div>
  );
}
