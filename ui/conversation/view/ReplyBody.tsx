import { MarkdownText } from "./MarkdownText.tsx";
import { useOpened, type OpenedParts } from "./openedParts.ts";
import { splitThinking } from "./replyText.ts";
import { useClip } from "./useClip.ts";

/**
 * A finished reply's text: Markdown clipped to five lines when long, and for
 * the `thinking` persona the reasoning behind a toggle.
 */
export function ReplyBody(props: {
  markdown: string;
  thinkingLayout: boolean;
  onExpand: () => void;
  /** Where the reasoning's open state is kept, under `messageId`. */
  opened: OpenedParts;
  messageId: string;
}) {
  const split = props.thinkingLayout ? splitThinking(props.markdown) : null;
  const [showThinking, toggleThinking] = useOpened(
    props.opened,
    `reasoning:${props.messageId}`,
  );
  const answer = split ? split.answer : props.markdown;
  const [measured, clip] = useClip<HTMLDivElement>(answer);

  return (
    <div className="space-y-2">
      {split ? (
        <>
          <button
            type="button"
            className="text-xs font-semibold text-emerald-700 underline dark:text-emerald-300"
            aria-expanded={showThinking}
            onClick={toggleThinking}
          >
            {showThinking ? "Hide Thinking Process" : "Show Thinking Process"}
          </button>
          {showThinking ? (
            <pre
              data-testid="thinking-process"
              className="rounded-lg bg-slate-100 p-2 font-mono text-xs whitespace-pre-wrap dark:bg-slate-800"
            >
              {split.reasoning}
            </pre>
          ) : null}
        </>
      ) : null}
      <div
        className={`overflow-hidden ${clip.clipped ? "fade-bottom" : ""}`}
        style={clip.clipped ? { maxHeight: `${clip.heightPx}px` } : undefined}
        data-clipped={clip.clipped ? "true" : "false"}
      >
        <div ref={measured}>
          <MarkdownText text={answer} />
        </div>
      </div>
      {clip.clipped ? (
        <button
          type="button"
          className="text-xs font-semibold text-indigo-600 underline dark:text-indigo-300"
          onClick={props.onExpand}
        >
          Expand Preview
        </button>
      ) : null}
    </div>
  );
}
