import { isLongUserText, showsUserText } from "./replyText.ts";
import { useOpened, type OpenedParts } from "./openedParts.ts";
import type { RowAttributes } from "./rows.ts";
import type { AttachmentSeam } from "./seams.ts";
import type { ShownMessage } from "./viewTypes.ts";

const COLLAPSED_PX = 200;

/** A prompt on the right: its attachment, then its text (collapsed when long). */
export function UserMessage(props: {
  message: ShownMessage;
  attachments?: AttachmentSeam | undefined;
  /** Where a windowed list places it. */
  row?: RowAttributes | undefined;
  /** Where its expanded state is kept. */
  opened: OpenedParts;
}) {
  const { content, attachment } = props.message;
  const [open, toggle] = useOpened(props.opened, `prompt:${props.message.id}`);
  const long = isLongUserText(content);
  const collapsed = long && !open;
  return (
    <div
      {...props.row}
      className={`${props.row?.className ?? ""} flex justify-end`}
      data-user-message={props.message.id}
    >
      <div className="max-w-[85%] space-y-2 rounded-2xl bg-indigo-600 px-4 py-3 text-sm text-white shadow-sm">
        {attachment?.type === "image" && attachment.previewUrl ? (
          <img
            src={attachment.previewUrl}
            alt={attachment.name ?? "Attached image"}
            className="max-h-64 rounded-xl"
          />
        ) : attachment ? (
          (props.attachments?.chip?.(attachment) ?? (
            <span className="inline-block rounded-lg bg-indigo-500 px-2 py-1 text-xs">
              📎 {attachment.name ?? attachment.type}
            </span>
          ))
        ) : null}
        {showsUserText(content) ? (
          <>
            <p
              className={`whitespace-pre-wrap break-words ${collapsed ? "fade-bottom overflow-hidden" : ""}`}
              style={collapsed ? { maxHeight: `${COLLAPSED_PX}px` } : undefined}
            >
              {content}
            </p>
            {long ? (
              <button
                type="button"
                className="text-xs font-semibold underline"
                aria-expanded={open}
                onClick={toggle}
              >
                {open ? "Collapse ▲" : "Expand ▼"}
              </button>
            ) : null}
          </>
        ) : null}
      </div>
    </div>
  );
}
