import { describe, expect, it } from "vitest";
import {
  createSafeStorage,
  type StorageLike,
} from "../../foundation/storage/safeStorage.ts";
import { PERSONA_ORDER } from "./personaTable.ts";
import {
  animationDurationMs,
  chooseAnimation,
  loadAnimationPreferences,
} from "./summonAnimations.ts";

const sequence =
  (...values: number[]) =>
  () =>
    values.shift() ?? 0;

describe("animation preferences", () => {
  it("reads missing keys as random and writes all ten back", () => {
    const items = new Map([["glimmet_den_preferred_pro", "sparkle"]]);
    const backing: StorageLike = {
      getItem: (k) => items.get(k) ?? null,
      setItem: (k, v) => void items.set(k, v),
      removeItem: (k) => void items.delete(k),
      clear: () => items.clear(),
    };
    const preferences = loadAnimationPreferences(
      createSafeStorage(
        () => backing,
        () => {},
      ),
    );
    expect(preferences.pro).toBe("sparkle");
    expect(preferences.grok).toBe("random");
    for (const persona of PERSONA_ORDER)
      expect(items.get(`glimmet_den_preferred_${persona}`)).toBe(
        preferences[persona],
      );
  });
});

describe("chooseAnimation", () => {
  it.each([
    ["a stored choice is kept", "flash", "ninja", false, [0.99], "ninja"],
    ["random draws uniformly (first)", "flash", "random", false, [0], "travel"],
    [
      "random draws uniformly (last)",
      "flash",
      "random",
      false,
      [0.999],
      "ninja",
    ],
    ["random for pro", "pro", "random", false, [0.5], "spin"],
    [
      "thinking in devil mode glitches above 0.4",
      "thinking",
      "random",
      true,
      [0, 0.41],
      "glitch",
    ],
    [
      "thinking in devil mode stays at 0.4",
      "thinking",
      "random",
      true,
      [0, 0.4],
      "logic",
    ],
    [
      "thinking outside devil mode never glitches by itself",
      "thinking",
      "random",
      false,
      [0, 0.9],
      "logic",
    ],
    [
      "a stored thinking choice is not glitched",
      "thinking",
      "scan",
      true,
      [0.9, 0.9],
      "scan",
    ],
  ] as const)("%s", (_, persona, preference, devil, draws, expected) => {
    expect(
      chooseAnimation(persona, preference, devil, sequence(...draws)),
    ).toBe(expected);
  });

  it.each([
    ["flash", "spin", false, 2_700],
    ["random", "glitch", true, 2_700],
    ["thinking", "logic", true, 2_000],
    ["thinking", "glitch", false, 2_000],
    ["thinking", "glitch", true, 10_000],
  ] as const)("%s playing %s (devil %s) lasts %d ms", (p, a, d, ms) => {
    expect(animationDurationMs(p, a, d)).toBe(ms);
  });
});
