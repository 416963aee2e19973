import { useSyncExternalStore } from "react";
import type { AccountState, AccountStore } from "./accountState.ts";

/** The account state, re-rendering on every change. */
export function useAccountState(store: AccountStore): AccountState {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
