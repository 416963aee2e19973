/**
 * Copies a card's text and reports the outcome only once the clipboard has
 * answered: the success notice when it took the text, the failure's own
 * message when it did not.
 */
import type { TextKey } from "../foundation/i18n/translate.ts";
import {
  localText,
  notices,
  type NoticeInput,
} from "../foundation/notices/notices.ts";
import { writeClipboardText } from "../foundation/platform/clipboard.ts";

export interface CopyDeps {
  readonly write?: (text: string) => Promise<void>;
  readonly notify?: (notice: NoticeInput) => void;
}

export async function copyWithNotice(
  text: string,
  success: TextKey,
  deps: CopyDeps = {},
): Promise<boolean> {
  const write = deps.write ?? ((t: string) => writeClipboardText(t));
  const notify = deps.notify ?? ((n: NoticeInput) => void notices.show(n));
  try {
    await write(text);
    notify({ kind: "success", ...localText(success) });
    return true;
  } catch (error) {
    console.error("Clipboard write failed:", error);
    // The clipboard's own message is shown as it came.
    notify(
      error instanceof Error && error.message
        ? { kind: "error", text: error.message }
        : { kind: "error", ...localText("tool_copy_failed") },
    );
    return false;
  }
}
