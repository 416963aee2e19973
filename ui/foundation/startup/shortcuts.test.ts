import { describe, expect, it } from "vitest";
import {
  hardwareSyncToast,
  nextDeviceType,
  shortcutFor,
  type KeyPress,
  type ShortcutContext,
} from "./shortcuts";

const idle: ShortcutContext = { isTyping: false, inputFocused: false };

describe("shortcutFor", () => {
  it.each<[KeyPress, ShortcutContext, string | null, boolean]>([
    [{ key: "n", altKey: true }, idle, "newChat", true],
    [{ key: "N", altKey: true }, idle, null, false],
    [{ key: "H", altKey: true }, idle, "home", true],
    [{ key: "s", altKey: true }, idle, "share", true],
    [{ key: "o", altKey: true }, idle, "openInNewTab", true],
    [{ key: "C", altKey: true }, idle, "chaos", true],
    [{ key: "v", altKey: true }, idle, "cycleDevice", true],
    [{ key: "T", altKey: true }, idle, "toggleSettings", true],
    [{ key: "d", altKey: true }, idle, "toggleDaily", true],
    [{ key: "t", altKey: false }, idle, null, false],
    [
      { key: "Escape", altKey: false },
      { ...idle, isTyping: true },
      "cancelGeneration",
      false,
    ],
    [{ key: "Escape", altKey: false }, idle, null, false],
    [{ key: "/", altKey: false }, idle, "focusInput", true],
    [{ key: "/", altKey: false }, { ...idle, inputFocused: true }, null, false],
  ])("%j %j → %s", (press, context, action, prevent) => {
    const result = shortcutFor(press, context);
    expect(result?.action ?? null).toBe(action);
    expect(result?.preventDefault ?? false).toBe(prevent);
  });
});

describe("device cycle", () => {
  it.each([
    ["mobile", "tablet"],
    ["tablet", "laptop"],
    ["laptop", "mobile"],
    ["tv", "mobile"],
  ])("%s → %s", (from, to) => {
    expect(nextDeviceType(from)).toBe(to);
  });

  it("names the new type in capitals", () => {
    expect(hardwareSyncToast(nextDeviceType("mobile"))).toBe(
      "Hardware Sync: TABLET",
    );
  });
});
