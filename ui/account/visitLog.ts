/**
 * Records today's visit once the account's profile is loaded; a guest's log
 * is kept on the device as well.
 */
import { localDateText } from "../foundation/dates/localDate.ts";
import { LOCAL_KEYS, writeKey } from "../foundation/storage/localKeys.ts";
import type { AccountStore } from "./accountState.ts";
import { withVisit } from "./syncedFields.ts";

export function followVisitLog(
  store: AccountStore,
  today: () => string = () => localDateText(new Date()),
): () => void {
  const check = () => {
    const state = store.get();
    if (!state.profileLoaded || !state.user) return;
    const log = withVisit(state.fields.visitLog, today());
    if (log === state.fields.visitLog) return;
    if (state.user.isAnonymous) writeKey(LOCAL_KEYS.visitLogGuest, [...log]);
    store.set({ fields: { ...state.fields, visitLog: log } });
  };
  check();
  return store.subscribe(check);
}
