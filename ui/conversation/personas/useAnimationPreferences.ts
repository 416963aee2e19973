import { useCallback, useState } from "react";
import type { PersonaKey } from "./personaTable.ts";
import {
  loadAnimationPreferences,
  storeAnimationPreference,
  type AnimationPreferences,
} from "./summonAnimations.ts";

/** The ten animation preferences, read (and written back) once, stored on every choice. */
export function useAnimationPreferences(): [
  AnimationPreferences,
  (persona: PersonaKey, animation: string) => void,
] {
  const [preferences, setPreferences] = useState(loadAnimationPreferences);
  const choose = useCallback((persona: PersonaKey, animation: string) => {
    storeAnimationPreference(persona, animation);
    setPreferences((now) => ({ ...now, [persona]: animation }));
  }, []);
  return [preferences, choose];
}
