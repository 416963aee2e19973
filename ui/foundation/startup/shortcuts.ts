/** The main workspace's global keyboard shortcuts. */
import type { DeviceType } from "../storage/localKeys.ts";

export type ShortcutAction =
  | "newChat"
  | "home"
  | "share"
  | "openInNewTab"
  | "chaos"
  | "cycleDevice"
  | "toggleSettings"
  | "toggleDaily"
  | "cancelGeneration"
  | "focusInput";

export interface KeyPress {
  readonly key: string;
  readonly altKey: boolean;
}

export interface ShortcutContext {
  /** A reply is being typed out. */
  readonly isTyping: boolean;
  /** The message input has the focus. */
  readonly inputFocused: boolean;
}

export interface Shortcut {
  readonly action: ShortcutAction;
  readonly preventDefault: boolean;
}

const ALT_KEYS: Readonly<Record<string, ShortcutAction>> = {
  n: "newChat",
  h: "home",
  H: "home",
  s: "share",
  o: "openInNewTab",
  c: "chaos",
  C: "chaos",
  v: "cycleDevice",
  V: "cycleDevice",
  t: "toggleSettings",
  T: "toggleSettings",
  d: "toggleDaily",
  D: "toggleDaily",
};

export function shortcutFor(
  press: KeyPress,
  context: ShortcutContext,
): Shortcut | null {
  if (press.altKey) {
    const action = ALT_KEYS[press.key];
    return action ? { action, preventDefault: true } : null;
  }
  if (press.key === "Escape") {
    return context.isTyping
      ? { action: "cancelGeneration", preventDefault: false }
      : null;
  }
  if (press.key === "/") {
    return context.inputFocused
      ? null
      : { action: "focusInput", preventDefault: true };
  }
  return null;
}

const CYCLE: Readonly<Record<DeviceType, DeviceType>> = {
  mobile: "tablet",
  tablet: "laptop",
  laptop: "mobile",
};

export function nextDeviceType(current: string): DeviceType {
  return CYCLE[current as DeviceType] ?? "mobile";
}

export const hardwareSyncToast = (type: DeviceType): string =>
  `Hardware Sync: ${type.toUpperCase()}`;
