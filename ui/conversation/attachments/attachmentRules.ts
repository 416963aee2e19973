/**
 * Which files can ride with a prompt: the type decided from the mime type and
 * the name, the size limit of each type, and what the two pickers accept.
 */
import type { AttachmentType } from "../store/types.ts";

export const MB = 1_048_576;

export const SIZE_LIMITS: Readonly<
  Record<AttachmentType, { bytes: number; label: string }>
> = {
  image: { bytes: 10 * MB, label: "10 MB" },
  document: { bytes: 20 * MB, label: "20 MB" },
  audio: { bytes: 25 * MB, label: "25 MB" },
};

export const UNSUPPORTED_FORMAT =
  "Unsupported file format. Please upload an image, audio, or document (PDF, TXT, DOCX).";
export const tooLargeMessage = (label: string) =>
  `This file is too large to process. Please choose a file under ${label}.`;

export const PHOTO_ACCEPT = "image/*";
export const FILE_ACCEPT =
  "audio/*,.pdf,.doc,.docx,.txt,.md,.json,.csv,.log,application/pdf,application/msword,application/vnd.openxmlformats-officedocument.wordprocessingml.document,text/*";

const IMAGE_ENDINGS = [".png", ".jpg", ".jpeg", ".webp", ".gif", ".svg"];
const AUDIO_ENDINGS = [".mp3", ".wav", ".m4a", ".aac", ".ogg", ".flac", ".m4b"];
const DOCUMENT_ENDINGS = [
  ".pdf",
  ".txt",
  ".docx",
  ".doc",
  ".md",
  ".json",
  ".csv",
  ".log",
];
const DOCUMENT_TYPES = [
  "application/pdf",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  "application/msword",
];
/** Documents read in the window as text, never sent to the service. */
const TEXT_ENDINGS = [".txt", ".md", ".json", ".csv", ".log"];

export interface FileFacts {
  readonly name?: string;
  readonly type?: string;
}

const endsWithAny = (name: string, endings: readonly string[]) =>
  endings.some((ending) => name.endsWith(ending));

/** The attachment type of a file, or null when it cannot be attached. */
export function attachmentTypeOf(file: FileFacts): AttachmentType | null {
  const mime = file.type ?? "";
  const name = (file.name ?? "").toLowerCase();
  if (mime.startsWith("image/") || endsWithAny(name, IMAGE_ENDINGS))
    return "image";
  if (mime.startsWith("audio/") || endsWithAny(name, AUDIO_ENDINGS))
    return "audio";
  if (
    mime.startsWith("text/") ||
    DOCUMENT_TYPES.includes(mime) ||
    endsWithAny(name, DOCUMENT_ENDINGS)
  )
    return "document";
  return null;
}

/** A document the window reads itself as text. */
export function isTextDocument(file: FileFacts): boolean {
  return (
    (file.type ?? "").startsWith("text/") ||
    endsWithAny((file.name ?? "").toLowerCase(), TEXT_ENDINGS)
  );
}

export type FileCheck =
  | { readonly ok: true; readonly type: AttachmentType }
  | { readonly ok: false; readonly message: string };

/** The type and size checks of a chosen file. */
export function checkFile(file: FileFacts & { size: number }): FileCheck {
  const type = attachmentTypeOf(file);
  if (!type) return { ok: false, message: UNSUPPORTED_FORMAT };
  const limit = SIZE_LIMITS[type];
  if (file.size > limit.bytes)
    return { ok: false, message: tooLargeMessage(limit.label) };
  return { ok: true, type };
}
