import { fill, translator } from "../../foundation/i18n/translate.ts";
import { copyReply, shareReply } from "./replyActions.ts";
import type { Vote } from "./seams.ts";
import { useTyping } from "./turnActions.ts";

/**
 * Vote, retry, copy and share under a finished reply. The bar keeps its
 * place while hidden, so the cards of a turn never move when it appears.
 */
export function ReplyActionBar(props: {
  shown: boolean;
  /** False when the card already shows its own Retry button. */
  withRetry: boolean;
  messageId: string;
  personaName: string;
  text: string;
  vote: Vote | null;
  onVote: (vote: Vote) => void;
  onRetry: () => void;
  language: string;
}) {
  const t = translator(props.language);
  const typing = useTyping();
  const voted = props.vote !== null;
  const button =
    "rounded-lg px-2 py-1 text-sm hover:bg-slate-100 disabled:opacity-40 dark:hover:bg-slate-800";
  return (
    <div
      role="toolbar"
      aria-label={fill(t("reply_actions_for"), { name: props.personaName })}
      data-action-bar=""
      data-shown={props.shown ? "true" : "false"}
      aria-hidden={props.shown ? undefined : true}
      inert={!props.shown}
      style={props.shown ? undefined : { visibility: "hidden" }}
      className="flex flex-wrap items-center gap-1 border-t border-slate-200 pt-2 dark:border-slate-700"
    >
      <button
        type="button"
        className={button}
        title={t("reply_good")}
        aria-label={t("reply_good")}
        aria-pressed={props.vote === "good"}
        disabled={voted}
        onClick={() => props.onVote("good")}
      >
        👍
      </button>
      <button
        type="button"
        className={button}
        title={t("reply_bad")}
        aria-label={t("reply_bad")}
        aria-pressed={props.vote === "bad"}
        disabled={voted}
        onClick={() => props.onVote("bad")}
      >
        👎
      </button>
      {props.withRetry ? (
        <button
          type="button"
          className={button}
          title={t("reply_retry")}
          aria-label={t("reply_retry")}
          disabled={typing}
          onClick={props.onRetry}
        >
          <span
            aria-hidden="true"
            className={`inline-block ${typing ? "animate-spin" : ""}`}
          >
            🔄
          </span>
        </button>
      ) : null}
      <button
        type="button"
        className={button}
        title={t("reply_copy")}
        aria-label={t("reply_copy")}
        onClick={() => void copyReply(props.messageId, props.text)}
      >
        📋
      </button>
      <button
        type="button"
        className={button}
        title={t("reply_share")}
        aria-label={t("reply_share")}
        onClick={() => void shareReply(props.personaName, props.text)}
      >
        📤
      </button>
    </div>
  );
}
