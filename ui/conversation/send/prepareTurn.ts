/**
 * The attachment of a send: the media the personas receive and the record
 * stored with the user message. A failing read never stops the send.
 */
import type { Media } from "../routing/routingTypes.ts";
import { withoutEmptyFields } from "../store/records.ts";
import type { AttachmentRecord } from "../store/types.ts";
import type { Runtime } from "./runtime.ts";
import type { PendingAttachment } from "./types.ts";

export const ATTACHMENT_FAILED = "Failed to process attached file.";
export const IMAGE_FAILED =
  "Image processing failed. Please retry your attachment.";

export interface PreparedAttachment {
  readonly media: Media | null;
  readonly record: AttachmentRecord | undefined;
}

const fromDataUrl = (url: string | undefined) => {
  const match = /^data:([^;,]+);base64,(.*)$/s.exec(url ?? "");
  return match ? { mimeType: match[1]!, base64: match[2]! } : null;
};

export async function prepareAttachment(
  rt: Runtime,
  attachment: PendingAttachment | null,
): Promise<PreparedAttachment> {
  if (!attachment) return { media: null, record: undefined };
  let transcript = attachment.transcript;
  let extractedText = attachment.extractedText;
  let base64: string | undefined;
  let mimeType: string | undefined;
  let dataUrl: string | undefined;

  if (attachment.type === "image") {
    try {
      const read = attachment.file
        ? await rt.seams.readFileBase64(attachment.file)
        : fromDataUrl(attachment.previewUrl);
      if (!read) throw new Error("The image has no readable data.");
      base64 = read.base64;
      mimeType = read.mimeType;
      dataUrl = `data:${read.mimeType};base64,${read.base64}`;
    } catch (error) {
      rt.error("Image processing error:", error);
      rt.notify({ kind: "error", text: IMAGE_FAILED, icon: "⚠️" });
    }
  } else if (!transcript && !extractedText) {
    try {
      const processed = await rt.seams.processAttachment(attachment);
      transcript = processed.transcript;
      extractedText = processed.extractedText;
    } catch (error) {
      rt.error("Attachment processing error:", error);
      const text =
        error instanceof Error && error.message
          ? error.message
          : ATTACHMENT_FAILED;
      rt.notify({ kind: "error", text, icon: "⚠️" });
    }
  }

  const media: Media | null =
    attachment.type === "image" && !base64
      ? null
      : withoutEmptyFields<Media>({
          type: attachment.type,
          mimeType,
          base64,
          fileName: attachment.name,
          transcript,
          extractedText,
        });
  const record = await rt.seams.storedAttachment(
    withoutEmptyFields<AttachmentRecord>({
      type: attachment.type,
      previewUrl: dataUrl ?? attachment.previewUrl,
      name: attachment.name,
      size: attachment.size,
      transcript,
      extractedText,
    }),
    attachment.file,
  );
  return { media, record };
}

/** A retry's media, rebuilt from the stored attachment record. */
export function mediaFromRecord(
  record: AttachmentRecord | undefined,
): Media | null {
  if (!record) return null;
  const image = record.type === "image" ? fromDataUrl(record.previewUrl) : null;
  return withoutEmptyFields<Media>({
    type: record.type,
    mimeType: image?.mimeType,
    base64: image?.base64,
    fileName: record.name,
    transcript: record.transcript,
    extractedText: record.extractedText,
  });
}
