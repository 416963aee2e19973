import { useSyncExternalStore } from "react";
import type { AccountStore } from "../../account/index.ts";
import type { CompanionSession } from "../companionSession.ts";

/** The drawn companions; re-renders only when the list itself changes. */
export function useCompanions(session: CompanionSession) {
  return useSyncExternalStore(session.subscribe, session.companions);
}

export interface RevoltState {
  readonly active: boolean;
  readonly alert: boolean;
}

const STATES: Record<string, RevoltState> = {};
const revoltState = (active: boolean, alert: boolean): RevoltState =>
  (STATES[`${active}${alert}`] ??= { active, alert });

const noSubscription = () => () => {};

/**
 * The revolt flags of the account (none without one); re-renders only when
 * they change.
 */
export function useRevolt(store: AccountStore | undefined): RevoltState {
  const read = () => {
    if (!store) return revoltState(false, false);
    const { isRevoltActive, showRevoltAlert } = store.get().fields;
    return revoltState(isRevoltActive, isRevoltActive && showRevoltAlert);
  };
  return useSyncExternalStore(store?.subscribe ?? noSubscription, read, read);
}
