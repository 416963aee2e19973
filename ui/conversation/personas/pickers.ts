/** What picking a persona does in each of the three places that offer it. */
import type { PersonaKey } from "./personaTable.ts";
import type { SelectionChange } from "./selection.ts";

export type PickPlace = "selectorRow" | "newChatCards" | "homeCards";

export interface PickEffects {
  change(change: SelectionChange): void;
  summon(persona: PersonaKey): void;
  /** Home screen only: bring the composer into view and focus it. */
  focusComposer?(): void;
}

export function pickPersona(
  place: PickPlace,
  persona: PersonaKey,
  effects: PickEffects,
): void {
  // Only the new-chat cards switch to single-persona mode.
  effects.change(
    place === "newChatCards"
      ? { kind: "selectSingle", persona }
      : { kind: "select", persona },
  );
  effects.summon(persona);
  if (place === "homeCards") effects.focusComposer?.();
}

/** The mode toggle's tooltip entry for the current mode. */
export const modeToggleTextKey = (singleMode: boolean): string =>
  singleMode ? "switch_to_multi" : "switch_to_single";
