/**
 * One quota flag for the account: when either the profile stream or the
 * conversation store finds the database quota spent, both stop their live
 * updates, and the account's flag (which the reachability retries and the
 * backend address sync read) is set.
 */
import type { ConversationStore } from "./storeApi.ts";

export interface QuotaFlag {
  get(): { readonly quotaExceeded: boolean };
  set(change: { quotaExceeded: boolean }): void;
  subscribe(listener: () => void): () => void;
}

export function shareQuotaFlag(
  account: QuotaFlag,
  conversations: Pick<
    ConversationStore,
    "getState" | "subscribe" | "quotaExhausted"
  >,
): () => void {
  const fromAccount = () => {
    if (account.get().quotaExceeded) conversations.quotaExhausted();
  };
  const fromConversations = () => {
    if (conversations.getState().quotaExceeded && !account.get().quotaExceeded)
      account.set({ quotaExceeded: true });
  };
  const stops = [
    account.subscribe(fromAccount),
    conversations.subscribe(fromConversations),
  ];
  fromAccount();
  fromConversations();
  return () => stops.forEach((stop) => stop());
}
