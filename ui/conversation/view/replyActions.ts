/** Copy and share of one reply, with the notices the user sees. */
import { localText, notices } from "../../foundation/notices/notices.ts";
import {
  isMobileShell,
  type PlatformWindow,
} from "../../foundation/platform/platform.ts";
import { writeClipboardText } from "../../foundation/platform/clipboard.ts";
import { shareText } from "./replyText.ts";

type Notify = typeof notices.show;

export async function copyReply(
  messageId: string,
  content: string,
  write: (text: string) => Promise<void> = writeClipboardText,
  notify: Notify = (n) => notices.show(n),
): Promise<void> {
  try {
    await write(content);
    notify({
      kind: "success",
      ...localText("reply_copied"),
      id: `copy-toast-${messageId}`,
      durationMs: 2_000,
    });
  } catch (error) {
    console.error("Failed to copy response:", error);
    notify({ kind: "error", ...localText("reply_copy_failed") });
  }
}

interface ShareSheet {
  share(options: {
    title: string;
    text: string;
    dialogTitle: string;
  }): Promise<unknown>;
}

export interface ShareTargets {
  /** The mobile shell's share sheet, when the UI runs inside it. */
  readonly sheet?: ShareSheet | undefined;
  /** The browser's system share function. */
  readonly systemShare?:
    ((data: { title: string; text: string }) => Promise<void>) | undefined;
  readonly copy: (text: string) => Promise<void>;
}

function mobileShareSheet(win: PlatformWindow): ShareSheet | undefined {
  if (!isMobileShell(win)) return undefined;
  const plugins = (win.Capacitor as { Plugins?: { Share?: ShareSheet } })
    .Plugins;
  return typeof plugins?.Share?.share === "function"
    ? plugins.Share
    : undefined;
}

export function browserShareTargets(
  win: Window & PlatformWindow = window,
): ShareTargets {
  const nav = win.navigator;
  return {
    sheet: mobileShareSheet(win),
    systemShare:
      typeof nav.share === "function" ? (data) => nav.share(data) : undefined,
    copy: (text) => writeClipboardText(text),
  };
}

/** The user closing a share dialog is not a failure. */
function isCancel(error: unknown): boolean {
  if (!(error instanceof Error)) return false;
  return error.name === "AbortError" || /cancel/i.test(error.message);
}

export async function shareReply(
  personaName: string,
  content: string,
  targets: ShareTargets = browserShareTargets(),
  notify: Notify = (n) => notices.show(n),
): Promise<void> {
  const text = shareText(personaName, content);
  const title = `Response from ${personaName}`;
  try {
    if (targets.sheet) {
      await targets.sheet.share({
        title,
        text,
        dialogTitle: `Share ${personaName}'s response`,
      });
    } else if (targets.systemShare) {
      await targets.systemShare({ title, text });
    } else {
      await targets.copy(text);
      notify({ kind: "success", ...localText("reply_share_copied") });
    }
  } catch (error) {
    if (isCancel(error)) return;
    console.error("Share failed:", error);
    notify({ kind: "error", ...localText("reply_share_failed") });
  }
}
