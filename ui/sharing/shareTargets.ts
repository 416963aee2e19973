/** Where a Box link goes: the mobile shell's sheet, the browser's, or the clipboard. */
import { writeClipboardText } from "../foundation/platform/clipboard.ts";
import {
  isMobileShell,
  type PlatformKind,
  type PlatformWindow,
} from "../foundation/platform/platform.ts";
import type { BoxShareTargets, ShareSheet } from "./handleShare.ts";

export function browserBoxTargets(
  win: Window & PlatformWindow = window,
): BoxShareTargets {
  const nav = win.navigator;
  const plugins = isMobileShell(win)
    ? (win.Capacitor as { Plugins?: { Share?: ShareSheet } }).Plugins
    : undefined;
  return {
    sheet:
      typeof plugins?.Share?.share === "function" ? plugins.Share : undefined,
    systemShare:
      typeof nav.share === "function" ? (data) => nav.share(data) : undefined,
    copy: (text) => writeClipboardText(text),
  };
}

/** Links made in the desktop window or the mobile shell point at the hosted site. */
export function linkBase(
  platform: PlatformKind,
  hostedApiOrigin: string,
  pageOrigin: string,
): string {
  return platform === "desktop" || platform === "mobile"
    ? hostedApiOrigin
    : pageOrigin;
}
