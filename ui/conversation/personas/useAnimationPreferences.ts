import { useSyncExternalStore } from "react";
import type { PersonaKey } from "./personaTable.ts";
import {
  loadAnimationPreferences,
  storeAnimationPreference,
  type AnimationPreferences,
} from "./summonAnimations.ts";

/**
 * The page's ten animation preferences: read (and written back) once, stored
 * on every choice. One copy for the page, so a choice in the settings is the
 * one the next summon plays.
 */
let preferences: AnimationPreferences | null = null;
const listeners = new Set<() => void>();

const current = (): AnimationPreferences =>
  (preferences ??= loadAnimationPreferences());

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

function chooseAnimationPreference(persona: PersonaKey, animation: string) {
  storeAnimationPreference(persona, animation);
  preferences = { ...current(), [persona]: animation };
  for (const listener of [...listeners]) listener();
}

export function useAnimationPreferences(): [
  AnimationPreferences,
  (persona: PersonaKey, animation: string) => void,
] {
  const shown = useSyncExternalStore(subscribe, current, current);
  return [shown, chooseAnimationPreference];
}
