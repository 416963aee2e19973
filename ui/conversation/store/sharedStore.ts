/**
 * The window's one conversation store, over the shared cloud client and the
 * application's notices. It follows the signed-in account by itself and
 * joins the per-account reset, so every sign-in, sign-out and account switch
 * empties it.
 */
import { registerAccountReset } from "../../account/accountReset.ts";
import { pageAccount } from "../../account/pageAccount.ts";
import { reportFirestoreError } from "../../account/cloudReachability.ts";
import { cloud, type CloudUser } from "../../foundation/cloud/index.ts";
import { notices } from "../../foundation/notices/notices.ts";
import { createConversationStore } from "./conversationStore.ts";
import { shareQuotaFlag } from "./sharedQuota.ts";
import type { ConversationStore } from "./storeApi.ts";
import type { StoreAccount } from "./types.ts";
import { commitDeletesOnPageHide } from "./undoableDelete.ts";

let shared: ConversationStore | null = null;

const accountOf = (user: CloudUser | null): StoreAccount | null =>
  user
    ? { uid: user.uid, isAnonymous: user.isAnonymous, email: user.email }
    : null;

export function conversationStore(): ConversationStore {
  if (shared) return shared;
  const client = cloud();
  const store = createConversationStore({
    db: client.db,
    notify: (notice) => void notices.show(notice),
    reportFirestoreError: (error, operation, path) =>
      reportFirestoreError(error, operation, path, client.currentUser()),
  });
  const follow = () => store.setAccount(accountOf(client.currentUser()));
  client.auth.onUserChanged(follow);
  // Setting the same account again changes nothing, so both paths may run.
  registerAccountReset("conversations", follow);
  shareQuotaFlag(pageAccount().store, store);
  commitDeletesOnPageHide(store, window);
  shared = store;
  return store;
}

/** Clears every conversation of the local layer for the signed-in account. */
export function resetConversationStore(): void {
  shared?.reset();
}
