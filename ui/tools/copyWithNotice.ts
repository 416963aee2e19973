/**
 * Copies a card's text and reports the outcome only once the clipboard has
 * answered: the success notice when it took the text, the failure's own
 * message when it did not.
 */
import { notices, type NoticeInput } from "../foundation/notices/notices.ts";
import { writeClipboardText } from "../foundation/platform/clipboard.ts";

export interface CopyDeps {
  readonly write?: (text: string) => Promise<void>;
  readonly notify?: (notice: NoticeInput) => void;
}

export async function copyWithNotice(
  text: string,
  success: string,
  deps: CopyDeps = {},
): Promise<boolean> {
  const write = deps.write ?? ((t: string) => writeClipboardText(t));
  const notify = deps.notify ?? ((n: NoticeInput) => void notices.show(n));
  try {
    await write(text);
    notify({ kind: "success", text: success });
    return true;
  } catch (error) {
    console.error("Clipboard write failed:", error);
    notify({
      kind: "error",
      text:
        error instanceof Error && error.message
          ? error.message
          : "Could not copy to the clipboard.",
    });
    return false;
  }
}
