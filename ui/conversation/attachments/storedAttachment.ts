/**
 * The attachment record as stored with the user message. A message document
 * may hold at most 1 MiB, while a photo's data address reaches ~13 MiB and a
 * document's text several MiB: the personas get everything, the stored
 * record a copy that fits — the picture re-encoded small, long texts cut
 * with a note saying so.
 */
import type { AttachmentRecord } from "../store/types.ts";

/** The largest picture kept inside a record (its data address is 4/3 of it). */
export const STORED_IMAGE_BYTES = 700 * 1024;
/** The largest transcript or document text kept inside a record, in UTF-8 bytes. */
export const STORED_TEXT_BYTES = 600 * 1024;

export const cutNote = (kept: number, total: number) =>
  `\n\n[Shortened for storage: the first ${kept.toLocaleString("en-US")} of ${total.toLocaleString("en-US")} characters are kept here. The reply was written from the whole text.]`;

/** The text itself when it fits `maxBytes`, else its head with the note. */
export function cutForStorage(
  text: string,
  maxBytes = STORED_TEXT_BYTES,
): string {
  const bytes = new TextEncoder().encode(text);
  if (bytes.length <= maxBytes) return text;
  // Cut on bytes, then drop a character split in half.
  const head = new TextDecoder()
    .decode(bytes.subarray(0, maxBytes))
    .replace(/\uFFFD+$/, "");
  return head + cutNote(head.length, text.length);
}

/** Bytes a base64 data address stands for. */
export function dataUrlBytes(url: string): number {
  const comma = url.indexOf(",");
  if (!url.startsWith("data:") || comma < 0) return 0;
  const base64 = url.length - comma - 1;
  const padding = url.endsWith("==") ? 2 : url.endsWith("=") ? 1 : 0;
  return Math.floor((base64 * 3) / 4) - padding;
}

export interface StorageDeps {
  /** The picture as a JPEG data address of at most `maxBytes`, or null when it cannot be made. */
  shrinkImage(source: Blob, maxBytes: number): Promise<string | null>;
  log?(line: string, ...details: unknown[]): void;
}

/** A copy of `record` that fits a message document. */
export async function fitForStorage(
  record: AttachmentRecord,
  file: Blob | undefined,
  deps: StorageDeps,
): Promise<AttachmentRecord> {
  let fitted: AttachmentRecord = record;
  if (record.transcript)
    fitted = { ...fitted, transcript: cutForStorage(record.transcript) };
  if (record.extractedText)
    fitted = { ...fitted, extractedText: cutForStorage(record.extractedText) };
  const preview = record.previewUrl;
  if (
    record.type === "image" &&
    preview?.startsWith("data:") &&
    dataUrlBytes(preview) > STORED_IMAGE_BYTES
  ) {
    let small: string | null = null;
    try {
      small = await deps.shrinkImage(
        file ?? (await (await fetch(preview)).blob()),
        STORED_IMAGE_BYTES,
      );
    } catch (error) {
      deps.log?.("Image could not be made smaller for storage:", error);
    }
    const { previewUrl: _dropped, ...rest } = fitted;
    // Without a small copy the record keeps the name and size only.
    fitted = small ? { ...rest, previewUrl: small } : rest;
  }
  return fitted;
}
