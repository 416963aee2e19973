/**
 * The two selection states of a window: the selected persona (memory only,
 * `flash` after every reload) and single-persona mode (kept under its local
 * key and rewritten on every change).
 */
import {
  LOCAL_KEYS,
  readKey,
  writeKey,
} from "../../foundation/storage/localKeys.ts";
import {
  safeStorage,
  type SafeStorage,
} from "../../foundation/storage/safeStorage.ts";
import type { PersonaKey } from "./personaTable.ts";

export interface PersonaSelection {
  readonly selected: PersonaKey;
  readonly singleMode: boolean;
}

export const DEFAULT_SELECTED: PersonaKey = "flash";

/**
 * The state at start: single-persona mode only when the stored text is
 * exactly "true", and off anyway when the window opens on the chaos tab.
 */
export function restoreSelection(
  options: { chaosTabActive?: boolean; storage?: SafeStorage } = {},
): PersonaSelection {
  const stored = readKey(LOCAL_KEYS.singleMode, options.storage ?? safeStorage);
  return {
    selected: DEFAULT_SELECTED,
    singleMode: stored && !options.chaosTabActive,
  };
}

export function storeSingleMode(
  on: boolean,
  storage: SafeStorage = safeStorage,
): void {
  writeKey(LOCAL_KEYS.singleMode, on, storage);
}

export type SelectionChange =
  /** The composer's selector row and the home-screen cards. */
  | { readonly kind: "select"; readonly persona: PersonaKey }
  /** The new-chat screen's cards, and a new conversation aimed at one persona. */
  | { readonly kind: "selectSingle"; readonly persona: PersonaKey }
  | { readonly kind: "setSingle"; readonly on: boolean }
  | { readonly kind: "toggleSingle" };

export function applySelection(
  state: PersonaSelection,
  change: SelectionChange,
): PersonaSelection {
  switch (change.kind) {
    case "select":
      return { ...state, selected: change.persona };
    case "selectSingle":
      return { selected: change.persona, singleMode: true };
    case "setSingle":
      return { ...state, singleMode: change.on };
    case "toggleSingle":
      return { ...state, singleMode: !state.singleMode };
  }
}
