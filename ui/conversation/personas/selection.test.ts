import { describe, expect, it } from "vitest";
import {
  createSafeStorage,
  type StorageLike,
} from "../../foundation/storage/safeStorage.ts";
import { pickPersona } from "./pickers.ts";
import {
  applySelection,
  restoreSelection,
  storeSingleMode,
  type PersonaSelection,
  type SelectionChange,
} from "./selection.ts";

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  const backing: StorageLike = {
    getItem: (k) => items.get(k) ?? null,
    setItem: (k, v) => void items.set(k, v),
    removeItem: (k) => void items.delete(k),
    clear: () => items.clear(),
  };
  return {
    items,
    storage: createSafeStorage(
      () => backing,
      () => {},
    ),
  };
}

describe("restoreSelection", () => {
  it.each([
    ["true", false, true],
    ["true", true, false],
    ["TRUE", false, false],
    ["1", false, false],
    ["false", false, false],
    [undefined, false, false],
  ])(
    "stored %s with the chaos tab %s starts single-persona mode %s, always at flash",
    (stored, chaosTabActive, single) => {
      const { storage } = memoryStorage(
        stored === undefined ? {} : { glimmet_den_single_mode: stored },
      );
      expect(restoreSelection({ storage, chaosTabActive })).toEqual({
        selected: "flash",
        singleMode: single,
      });
    },
  );

  it("writes the flag as the text true or false", () => {
    const { items, storage } = memoryStorage();
    storeSingleMode(true, storage);
    expect(items.get("glimmet_den_single_mode")).toBe("true");
    storeSingleMode(false, storage);
    expect(items.get("glimmet_den_single_mode")).toBe("false");
  });
});

describe("picking a persona", () => {
  const start: PersonaSelection = { selected: "flash", singleMode: false };
  const pick = (place: Parameters<typeof pickPersona>[0]) => {
    let state = start;
    const summoned: string[] = [];
    let focused = false;
    pickPersona(place, "claude", {
      change: (c: SelectionChange) => (state = applySelection(state, c)),
      summon: (p) => summoned.push(p),
      focusComposer: () => (focused = true),
    });
    return { state, summoned, focused };
  };

  it.each([
    ["selectorRow", false, false],
    ["homeCards", false, true],
    ["newChatCards", true, false],
  ] as const)(
    "from %s selects and summons; single mode %s; composer focused %s",
    (place, single, focused) => {
      expect(pick(place)).toEqual({
        state: { selected: "claude", singleMode: single },
        summoned: ["claude"],
        focused,
      });
    },
  );

  it("toggles and sets single-persona mode without touching the selected persona", () => {
    const toggled = applySelection(
      { selected: "grok", singleMode: false },
      { kind: "toggleSingle" },
    );
    expect(toggled).toEqual({ selected: "grok", singleMode: true });
    expect(applySelection(toggled, { kind: "setSingle", on: false })).toEqual({
      selected: "grok",
      singleMode: false,
    });
  });
});
