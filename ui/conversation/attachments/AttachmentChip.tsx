import {
  fill,
  translator,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import type { ChipAttachment } from "../view/seams.ts";

const TYPE_LABELS: Readonly<Record<string, TextKey>> = {
  image: "composer_chip_image",
  audio: "composer_chip_audio",
  document: "composer_chip_document",
};
const PICTOGRAMS: Readonly<Record<string, string>> = {
  audio: "🎵",
  document: "📄",
};

/** What the chip says about the file's processing, or null. */
export function chipStatus(
  attachment: ChipAttachment,
  language = "en",
): string | null {
  const t = translator(language);
  if (attachment.processing) return t("composer_chip_processing");
  if (attachment.transcript) return t("composer_chip_transcribed");
  if (attachment.extractedText) return t("composer_chip_extracted");
  return null;
}

/** A pending or sent file: thumbnail, type, processing state and name. */
export function AttachmentChip(props: {
  attachment: ChipAttachment;
  onRemove?: (() => void) | undefined;
  language: string;
}) {
  const { attachment } = props;
  const t = translator(props.language);
  const label = t(TYPE_LABELS[attachment.type] ?? "composer_chip_file");
  const status = chipStatus(attachment, props.language);
  const name = attachment.name ?? t("composer_chip_unnamed");
  return (
    <div
      role="group"
      aria-label={fill(t("composer_chip_label"), { name })}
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
          aria-label={fill(t("composer_chip_remove"), { name })}
          className="rounded-md px-1 hover:bg-slate-100 dark:hover:bg-slate-800"
          onClick={props.onRemove}
        >
          ✕
        </button>
      ) : null}
    </div>
  );
}
