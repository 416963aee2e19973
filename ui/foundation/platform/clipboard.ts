/**
 * The clipboard operation: through the desktop host's bridge when the UI
 * runs there, else through the browser.
 */
import { desktopBridge, type DesktopBridge } from "./platform.ts";

export const CLIPBOARD_UNAVAILABLE =
  "Clipboard write access is unavailable in this environment.";

export interface ClipboardTargets {
  readonly bridge?: DesktopBridge | undefined;
  readonly clipboard?: { writeText(text: string): Promise<void> } | undefined;
}

const browserTargets = (): ClipboardTargets => ({
  bridge: desktopBridge(),
  clipboard: globalThis.navigator?.clipboard,
});

export async function writeClipboardText(
  text: string,
  targets: ClipboardTargets = browserTargets(),
): Promise<void> {
  if (targets.bridge) {
    await targets.bridge.invoke("clipboard_write_text", { text });
    return;
  }
  if (typeof targets.clipboard?.writeText === "function") {
    await targets.clipboard.writeText(text);
    return;
  }
  throw new Error(CLIPBOARD_UNAVAILABLE);
}
