/**
 * What the companions read from and change in the account: who is signed
 * in, and the four synced fields of the anger and the revolt (written to
 * the account record by its debounced sync).
 */
import { changeAccountFields, type AccountStore } from "../account/index.ts";
import type { AngerFields } from "./anger.ts";

export interface CompanionAccount {
  uid(): string | null;
  /** Changes whenever the signed-in account (or its kind) changes. */
  userKey(): string | null;
  anger(): AngerFields;
  changeAnger(patch: Partial<AngerFields>): void;
  subscribe(listener: () => void): () => void;
}

export function companionAccount(store: AccountStore): CompanionAccount {
  return {
    uid: () => store.get().user?.uid ?? null,
    userKey: () => store.get().userKey,
    anger: () => {
      const { fields } = store.get();
      return {
        wakeUpPetCount: fields.wakeUpPetCount,
        angerScore: fields.angerScore,
        isRevoltActive: fields.isRevoltActive,
        showRevoltAlert: fields.showRevoltAlert,
      };
    },
    changeAnger: (patch) => changeAccountFields(store, patch),
    subscribe: (listener) => store.subscribe(listener),
  };
}
