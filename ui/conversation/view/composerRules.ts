/** What the composer shows and allows, from the workspace flags. */
import type { TextKey } from "../../foundation/i18n/translate.ts";

export interface ComposerFlags {
  readonly typing: boolean;
  readonly autoTyping: boolean;
  readonly chaos: boolean;
  readonly temporary: boolean;
}

export function placeholderKey(flags: ComposerFlags): TextKey {
  if (flags.autoTyping) return "placeholder_ai_writing";
  if (flags.chaos) return "placeholder_chaos";
  if (flags.temporary) return "placeholder_whisper";
  return "placeholder_talk";
}

/** The pill above the input: Ghost mode wins over chaos mode. */
export function composerPill(flags: ComposerFlags): string | null {
  if (flags.temporary) return "Detective Active";
  if (flags.chaos) return "Chaos Active";
  return null;
}

/** Only the New Chat's own typing takes the field: during replies the person types on. */
export const inputDisabled = (flags: ComposerFlags): boolean =>
  flags.autoTyping;

export type SendButton =
  | { readonly kind: "stop" }
  | { readonly kind: "send"; readonly disabled: boolean };

export function sendButton(state: {
  readonly typing: boolean;
  readonly text: string;
  readonly attachmentPending: boolean;
  readonly attachmentProcessing: boolean;
}): SendButton {
  if (state.typing) return { kind: "stop" };
  return {
    kind: "send",
    disabled:
      (state.text.trim() === "" && !state.attachmentPending) ||
      state.attachmentProcessing,
  };
}
