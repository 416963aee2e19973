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
}) {
  const typing = useTyping();
  const voted = props.vote !== null;
  const button =
    "rounded-lg px-2 py-1 text-sm hover:bg-slate-100 disabled:opacity-40 dark:hover:bg-slate-800";
  return (
    <div
      role="toolbar"
      aria-label={`Actions for ${props.personaName}`}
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
        title="Good Response"
        aria-label="Good Response"
        aria-pressed={props.vote === "good"}
        disabled={voted}
        onClick={() => props.onVote("good")}
      >
        👍
      </button>
      <button
        type="button"
        className={button}
        title="Bad Response"
        aria-label="Bad Response"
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
          title="Retry Response"
          aria-label="Retry Response"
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
        title="Copy Response"
        aria-label="Copy Response"
        onClick={() => void copyReply(props.messageId, props.text)}
      >
        📋
      </button>
      <button
        type="button"
        className={button}
        title="Share Response"
        aria-label="Share Response"
        onClick={() => void shareReply(props.personaName, props.text)}
      >
        📤
      </button>
    </div>
  );
}
