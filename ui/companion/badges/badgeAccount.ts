/**
 * What badges read from and change in the account: the earned list (the
 * synced field `badges`), the visit log, whether the account record has
 * loaded, and the flag that makes a pending reset accept only ["welcome"].
 */
import { changeAccountFields, type AccountStore } from "../../account/index.ts";

export interface BadgeAccountState {
  readonly uid: string | null;
  readonly guest: boolean;
  readonly userKey: string | null;
  readonly profileLoaded: boolean;
  readonly badges: readonly string[];
  readonly visitLog: readonly string[];
  /** Signed in through the platform's game service (achievements follow). */
  readonly playGames: boolean;
}

export interface BadgeAccount {
  get(): BadgeAccountState;
  setBadges(list: readonly string[]): void;
  setResetPending(on: boolean): void;
  subscribe(listener: () => void): () => void;
}

export function badgeAccount(store: AccountStore): BadgeAccount {
  let cached: BadgeAccountState | null = null;
  return {
    get() {
      const s = store.get();
      const next: BadgeAccountState = {
        uid: s.user?.uid ?? null,
        guest: s.user?.isAnonymous ?? false,
        userKey: s.userKey,
        profileLoaded: s.profileLoaded,
        badges: s.fields.badges,
        visitLog: s.fields.visitLog,
        playGames: s.playGamesAccount,
      };
      if (
        cached &&
        (Object.keys(next) as (keyof BadgeAccountState)[]).every((k) =>
          Object.is(cached![k], next[k]),
        )
      )
        return cached;
      cached = next;
      return next;
    },
    setBadges: (list) => changeAccountFields(store, { badges: list }),
    setResetPending: (on) => store.set({ badgeResetPending: on }),
    subscribe: (listener) => store.subscribe(listener),
  };
}
