/**
 * A file chosen in either picker: the checks, the pending attachment, and
 * the processing in the background whose result lands only while the same
 * attachment is still pending (a removal, a replacement or a send drops it).
 */
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import type { PendingAttachment } from "../send/types.ts";
import type { AttachmentType } from "../store/types.ts";
import { checkFile } from "./attachmentRules.ts";
import { stageTag, type ProcessingResult } from "./processAttachmentFile.ts";

export const PROCESSING_FAILED = "Failed to process attached file.";

/** The composer's pending attachment as the choice sees it. */
export interface AttachmentSlot {
  current(): PendingAttachment | null;
  set(attachment: PendingAttachment | null): void;
}

export interface ChoiceDeps {
  process(file: File, type: AttachmentType): Promise<ProcessingResult>;
  notify(notice: NoticeInput): void;
  previewUrl(file: File): string;
  log?(line: string, ...details: unknown[]): void;
}

export async function chooseFile(
  file: File,
  slot: AttachmentSlot,
  deps: ChoiceDeps,
): Promise<void> {
  const log = deps.log ?? (() => undefined);
  log(
    `${stageTag(1)} chosen ${file.name} (${file.type || "no type"}, ${file.size} bytes)`,
  );
  const check = checkFile(file);
  if (!check.ok) {
    deps.notify({ kind: "error", text: check.message, icon: "⚠️" });
    return;
  }
  const { type } = check;
  const pending: PendingAttachment = {
    file,
    type,
    previewUrl: deps.previewUrl(file),
    name: file.name,
    size: file.size,
    processing: type !== "image",
  };
  slot.set(pending);
  if (type === "image") return;

  const stillPending = () => slot.current() === pending;
  try {
    const result = await deps.process(file, type);
    if (!stillPending()) {
      log(
        `${stageTag(4)} ${file.name} is no longer pending; its result is dropped`,
      );
      return;
    }
    slot.set({ ...pending, ...result, processing: false });
    log(`${stageTag(6)} ${file.name} processed`);
  } catch (error) {
    log(`${stageTag(5)} ${file.name} failed`, error);
    if (!stillPending()) return;
    slot.set({ ...pending, processing: false });
    const text =
      error instanceof Error && error.message
        ? error.message
        : PROCESSING_FAILED;
    deps.notify({ kind: "error", text, icon: "⚠️" });
  }
}
