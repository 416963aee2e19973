import { useSyncExternalStore } from "react";
import type { AccountState, AccountStore } from "./accountState.ts";

/** The account state, re-rendering on every change. */
export function useAccountState(store: AccountStore): AccountState {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}

const noChanges = () => () => {};

/** The last reachability result of the cloud; true without an account. */
export function useCloudOnline(store: AccountStore | undefined): boolean {
  return useSyncExternalStore(
    store ? store.subscribe : noChanges,
    () => store?.get().cloudOnline ?? true,
  );
}
