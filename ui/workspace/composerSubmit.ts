/**
 * What Enter (or Send) does with the composer as it stands: send now, queue
 * the prompt (with its file) behind the replies that are arriving, or tell
 * the person why it cannot go yet — never nothing without a word.
 */
import type { PendingAttachment } from "../conversation/send/types.ts";
import type { TextKey } from "../foundation/i18n/translate.ts";

/** A prompt waiting for the running turn, with the file that goes with it. */
export interface QueuedPrompt {
  readonly prompt: string;
  readonly attachment: PendingAttachment | null;
}

export type SubmitAction =
  | { readonly kind: "send" }
  | { readonly kind: "queue"; readonly entry: QueuedPrompt }
  | { readonly kind: "explain"; readonly text: TextKey }
  /** An empty field and no file: there is nothing to send. */
  | { readonly kind: "none" };

export function submitAction(state: {
  readonly typing: boolean;
  readonly text: string;
  readonly attachment: PendingAttachment | null;
}): SubmitAction {
  const { attachment } = state;
  if (state.text.trim() === "" && !attachment) return { kind: "none" };
  // The prompt stays in the field until its file has been read.
  if (attachment?.processing)
    return { kind: "explain", text: "composer_file_still_reading" };
  if (!state.typing) return { kind: "send" };
  return { kind: "queue", entry: { prompt: state.text, attachment } };
}

/**
 * A stop gives the waiting prompts back: their texts join the field, and the
 * file of the first that had one becomes the pending file again (only the
 * first waiting prompt can have one: attaching waits while prompts wait).
 */
export function takenBack(
  waiting: readonly QueuedPrompt[],
  field: string,
  pending: PendingAttachment | null,
): { text: string; attachment: PendingAttachment | null } {
  return {
    text: [...waiting.map((entry) => entry.prompt), field]
      .filter(Boolean)
      .join("\n\n"),
    attachment:
      pending ?? waiting.find((entry) => entry.attachment)?.attachment ?? null,
  };
}
