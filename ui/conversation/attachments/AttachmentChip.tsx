import type { ChipAttachment } from "../view/seams.ts";

const TYPE_LABELS: Readonly<Record<string, string>> = {
  image: "IMAGE",
  audio: "AUDIO",
  document: "DOCUMENT",
};
const PICTOGRAMS: Readonly<Record<string, string>> = {
  audio: "🎵",
  document: "📄",
};

/** What the chip says about the file's processing, or null. */
export function chipStatus(attachment: ChipAttachment): string | null {
  if (attachment.processing) return "Processing...";
  if (attachment.transcript) return "✓ Transcribed";
  if (attachment.extractedText) return "✓ Text Extracted";
  return null;
}

/** A pending or sent file: thumbnail, type, processing state and name. */
export function AttachmentChip(props: {
  attachment: ChipAttachment;
  onRemove?: (() => void) | undefined;
}) {
  const { attachment } = props;
  const label = TYPE_LABELS[attachment.type] ?? "FILE";
  const status = chipStatus(attachment);
  const name = attachment.name ?? "attachment";
  return (
    <div
      role="group"
      aria-label={`Attachment ${name}`}
      data-attachment-chip={attachment.type}
      className="inline-flex max-w-xs items-center gap-2 rounded-xl border border-slate-200 bg-white px-2 py-1 text-xs text-slate-800 shadow-sm dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100"
    >
      {attachment.type === "image" && attachment.previewUrl ? (
        <img
          src={attachment.previewUrl}
          alt=""
          className="h-8 w-8 shrink-0 rounded-md object-cover"
        />
      ) : (
        <span aria-hidden="true" className="text-xl">
          {PICTOGRAMS[attachment.type] ?? "📎"}
        </span>
      )}
      <span className="min-w-0">
        <span className="block font-bold tracking-wide text-slate-500 dark:text-slate-400">
          {label}
          {status ? (
            <span
              role="status"
              className={`ml-2 font-semibold ${attachment.processing ? "animate-pulse text-amber-600" : "text-emerald-600"}`}
            >
              {status}
            </span>
          ) : null}
        </span>
        <span className="block truncate" title={name}>
          {name}
        </span>
      </span>
      {props.onRemove ? (
        <button
          type="button"
          aria-label={`Remove attachment ${name}`}
          className="rounded-md px-1 hover:bg-slate-100 dark:hover:bg-slate-800"
          onClick={props.onRemove}
        >
          ✕
        </button>
      ) : null}
    </div>
  );
}
