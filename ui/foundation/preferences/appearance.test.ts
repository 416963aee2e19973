import { describe, expect, it } from "vitest";
import { followSystemDark, isDark, workspaceClasses } from "./appearance";

describe("theme", () => {
  it.each([
    ["light", false, false],
    ["light", true, false],
    ["dark", false, true],
    ["system", false, false],
    ["system", true, true],
  ] as const)("%s with system dark %s → dark %s", (choice, system, dark) => {
    expect(isDark(choice, system)).toBe(dark);
  });

  it("follows the system preference live until unsubscribed", () => {
    const target = new EventTarget();
    const list = Object.assign(target, { matches: false });
    const seen: boolean[] = [];
    const stop = followSystemDark({ matchMedia: () => list }, (dark) =>
      seen.push(dark),
    );
    const change = (matches: boolean) =>
      target.dispatchEvent(Object.assign(new Event("change"), { matches }));
    change(true);
    change(false);
    stop();
    change(true);
    expect(seen).toEqual([true, false]);
  });
});

describe("workspaceClasses", () => {
  const none = { neural: false, biometric: false, ghost: false };
  it.each([
    ["mobile", false, none, ["device-mode-mobile"]],
    ["tablet", false, none, ["device-mode-tablet"]],
    ["tablet", true, none, ["device-mode-tablet", "tablet-grid"]],
    [
      "laptop",
      true,
      { neural: true, biometric: true, ghost: true },
      [
        "device-mode-laptop",
        "neural-active",
        "biometric-active",
        "ghost-active",
      ],
    ],
  ] as const)("%s wide=%s", (device, wide, toggles, classes) => {
    expect(workspaceClasses(device, wide, toggles)).toEqual(classes);
  });
});
