/**
 * Keeps the member's public profile in step with the account: the stored
 * handle is used at once, and `ensurePublicProfile` runs whenever the
 * combination (uid, name, photo, badges) differs from the last one sent.
 * Guests have no handle.
 */
import type { AccountState, AccountStore } from "../account/index.ts";
import type { CloudFunctions } from "../foundation/cloud/index.ts";

export interface HandleStore {
  get(): string | null;
  subscribe(listener: () => void): () => void;
}

export function startProfileUpkeep(
  account: AccountStore,
  functions: Pick<CloudFunctions, "ensurePublicProfile">,
): HandleStore & { stop(): void } {
  let handle: string | null = null;
  let lastSent: string | null = null;
  const listeners = new Set<() => void>();
  const setHandle = (next: string | null) => {
    if (next === handle) return;
    handle = next;
    listeners.forEach((listener) => listener());
  };
  const fullAccount = (state: AccountState) =>
    state.user && !state.user.isAnonymous && state.profileLoaded
      ? state.user
      : null;

  const follow = () => {
    const state = account.get();
    const user = fullAccount(state);
    if (!user) {
      if (!state.user || state.user.isAnonymous) {
        setHandle(null);
        lastSent = null;
      }
      return;
    }
    const record = state.accountRecord;
    const stored = record?.["publicSlug"];
    if (typeof stored === "string" && stored !== "" && handle === null)
      setHandle(stored);
    const combination = JSON.stringify([
      user.uid,
      record?.displayName ?? null,
      record?.photoURL ?? null,
      state.fields.badges,
    ]);
    if (combination === lastSent) return;
    lastSent = combination;
    const uid = user.uid;
    functions.ensurePublicProfile().then(
      ({ slug }) => {
        const now = fullAccount(account.get());
        if (now?.uid === uid) setHandle(slug);
      },
      (error: unknown) => {
        console.error("Failed to assign public profile slug:", error);
        // Forgotten, so the next change tries again.
        if (lastSent === combination) lastSent = null;
      },
    );
  };

  const stop = account.subscribe(follow);
  follow();
  return {
    get: () => handle,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    stop,
  };
}
