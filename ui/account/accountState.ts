/**
 * The account state of the window: who is signed in, the mirrored account
 * record, the synced fields and the sign-in screen's own state. A small
 * observable store; React reads it through `useAccount`.
 */
import type { CloudUser } from "../foundation/cloud/index.ts";
import type { AccountRecord } from "./accountRecord.ts";
import {
  defaultSyncedFields,
  holdsLocalEdit,
  type AccountFieldValues,
  type SyncedField,
  type SyncedFields,
} from "./syncedFields.ts";

export type SignInMode = "signup" | "login";
/** The action that is running, for its busy label; null when idle. */
export type BusyAction = "email" | "google" | "playgames" | "guest" | null;
/** The sign-in form's fields an error can concern. */
export type SignInField = "name" | "email" | "password" | "terms";
/** A refusal shown beside the field it concerns. */
export interface FieldError {
  readonly field: SignInField;
  readonly text: string;
}

export interface SyncBaseline {
  readonly uid: string;
  readonly text: string;
}

export interface AccountState {
  readonly user: CloudUser | null;
  readonly userKey: string | null;
  /** True until the sign-in state is first known. */
  readonly authLoading: boolean;
  readonly accountRecord: AccountRecord | null;
  readonly profileLoaded: boolean;
  readonly fields: SyncedFields;
  readonly baseline: SyncBaseline | null;
  /** A local edit of a field that keeps it waits for the debounced sync. */
  readonly localEditWaiting: boolean;
  /** A badge reset waits for the account document to show ["welcome"]. */
  readonly badgeResetPending: boolean;
  readonly quotaExceeded: boolean;
  readonly cloudOnline: boolean;
  readonly avatarFailed: boolean;
  /** The uid of the signed-in full account (kept across guest sessions). */
  readonly fullAccountUid: string | null;
  /** The conversation to reopen for this account. */
  readonly chatToReopen: string | null;
  /** Linked calendar accounts stored on this device for the account. */
  readonly syncedAccounts: readonly unknown[];
  /** Set by a Play Games sign-in for the achievements. */
  readonly playGamesAccount: boolean;
  readonly mode: SignInMode;
  readonly termsAccepted: boolean;
  /** Raised each time the terms rule refuses an action: the checkbox takes focus. */
  readonly termsFocusRequest: number;
  readonly message: string | null;
  /** A refusal about one field of the form, shown beside it (not in the status box). */
  readonly fieldError: FieldError | null;
  readonly busy: BusyAction;
  readonly showRedirectButton: boolean;
}

/** What a change of account empties. */
export const perAccountDefaults = () =>
  ({
    accountRecord: null,
    profileLoaded: false,
    fields: defaultSyncedFields(),
    baseline: null,
    localEditWaiting: false,
    badgeResetPending: false,
    avatarFailed: false,
    chatToReopen: null,
    syncedAccounts: [],
    playGamesAccount: false,
  }) as const satisfies Partial<AccountState>;

export function initialAccountState(showRedirectButton: boolean): AccountState {
  return {
    user: null,
    userKey: null,
    authLoading: true,
    ...perAccountDefaults(),
    quotaExceeded: false,
    cloudOnline: true,
    fullAccountUid: null,
    mode: "signup",
    termsAccepted: false,
    termsFocusRequest: 0,
    message: null,
    fieldError: null,
    busy: null,
    showRedirectButton,
  };
}

export interface AccountStore {
  get(): AccountState;
  set(
    change:
      Partial<AccountState> | ((state: AccountState) => Partial<AccountState>),
  ): void;
  subscribe(listener: () => void): () => void;
}

export function createAccountStore(initial: AccountState): AccountStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(change) {
      const patch = typeof change === "function" ? change(state) : change;
      const keys = Object.keys(patch) as (keyof AccountState)[];
      if (keys.every((key) => Object.is(state[key], patch[key]))) return;
      state = { ...state, ...patch };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/**
 * A local change to a synced field (the debounced sync writes it). A field
 * that keeps local edits is marked as waiting, so a snapshot arriving
 * meanwhile does not overwrite it.
 */
export function changeSyncedField<T>(
  store: AccountStore,
  field: SyncedField<T>,
  value: T,
): void {
  changeFields(store, { [field.name]: value });
}

/**
 * A local change to several of the account's own synced fields at once: one
 * store update, so no listener sees some of them changed and not the rest.
 */
export function changeAccountFields(
  store: AccountStore,
  change: Partial<AccountFieldValues>,
): void {
  changeFields(store, change);
}

function changeFields(
  store: AccountStore,
  change: Readonly<Record<string, unknown>>,
): void {
  store.set((state) => ({
    fields: { ...state.fields, ...change },
    ...(holdsLocalEdit(change) ? { localEditWaiting: true } : {}),
  }));
}
