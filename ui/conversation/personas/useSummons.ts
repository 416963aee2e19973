import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { PersonaKey } from "./personaTable.ts";
import { Summoner, type SummonState } from "./summoner.ts";

/** The workspace's summoner; a summon always sees the latest preference and devil mode. */
export function useSummons(
  preference: (persona: PersonaKey) => string,
  devilMode: boolean,
): [SummonState, (persona: PersonaKey) => void] {
  const latest = useRef({ preference, devilMode });
  latest.current = { preference, devilMode };
  const [summoner] = useState(
    () =>
      new Summoner({
        preference: (persona) => latest.current.preference(persona),
        devilMode: () => latest.current.devilMode,
      }),
  );
  useEffect(() => () => summoner.dispose(), [summoner]);
  const state = useSyncExternalStore(summoner.subscribe, summoner.getState);
  return [state, (persona) => summoner.summon(persona)];
}
