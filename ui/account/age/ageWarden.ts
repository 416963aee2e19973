/**
 * The account's age: the known age (from the account record's date of birth,
 * else this device's), kept current across local midnight; the gate that asks
 * a full account for its date of birth once; and `verifyAge`.
 */
import type { CloudDatabase } from "../../foundation/cloud/index.ts";
import {
  localText,
  type NoticeInput,
} from "../../foundation/notices/notices.ts";
import {
  ACCOUNT_KEYS,
  readKey,
  removeKey,
  writeKey,
} from "../../foundation/storage/localKeys.ts";
import type { SafeStorage } from "../../foundation/storage/safeStorage.ts";
import { safeStorage } from "../../foundation/storage/safeStorage.ts";
import type { AccountState, AccountStore } from "../accountState.ts";
import { userKeyOf } from "../userKey.ts";
import {
  ageGroup,
  untilAfterMidnight,
  validAgeFromDob,
  verifyRefusal,
  type AgeGroup,
} from "./ageRules.ts";

export interface AgeState {
  /** No full account with a loaded profile: nothing to ask or show. */
  readonly kind: "none" | "guest" | "member";
  readonly age: number | null;
  readonly dob: string | null;
  readonly group: AgeGroup;
  /** The age dialog is shown. */
  readonly asking: boolean;
}

export const NO_AGE_STATE: AgeState = {
  kind: "none",
  age: null,
  dob: null,
  group: "unknown",
  asking: false,
};

/** What readers of the age need: the state and its changes. */
export interface AgeSource {
  get(): AgeState;
  subscribe(listener: () => void): () => void;
}

export interface AgeWardenDeps {
  readonly store: AccountStore;
  readonly db: Pick<CloudDatabase, "setDoc">;
  readonly notify: (notice: NoticeInput) => void;
  readonly now?: () => Date;
  readonly storage?: SafeStorage;
  readonly setTimer?: (run: () => void, ms: number) => () => void;
}

export const VERIFIED_TOAST = localText("age_verified_toast");
export const CLOUD_VERIFIED_TOAST = localText("age_cloud_verified_toast");

const text = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;

export class AgeWarden implements AgeSource {
  private state: AgeState = NO_AGE_STATE;
  private readonly listeners = new Set<() => void>();
  private readonly now: () => Date;
  private readonly storage: SafeStorage;
  private stopTimer: () => void = () => {};
  private held = 0;
  /** The account a restricted mode asked to state its age, until one is known. */
  private askedFor: string | null = null;
  private readonly stopFollowing: () => void;

  constructor(private readonly deps: AgeWardenDeps) {
    this.now = deps.now ?? (() => new Date());
    this.storage = deps.storage ?? safeStorage;
    this.stopFollowing = deps.store.subscribe(() => this.evaluate());
    this.evaluate();
    this.scheduleMidnight();
  }

  get(): AgeState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  stop(): void {
    this.stopFollowing();
    this.stopTimer();
  }

  /**
   * Stops following the account until the returned function is called: a
   * removal clears the keys and the record, and nothing may write them back
   * or ask for the age meanwhile.
   */
  hold(): () => void {
    this.held += 1;
    this.set({ asking: false });
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.held -= 1;
      this.evaluate();
    };
  }

  /**
   * A restricted mode found no known age: the dialog opens for a full
   * account, also before its profile has loaded, until an age is known.
   */
  askAge(): void {
    const user = this.deps.store.get().user;
    if (!user || user.isAnonymous) return;
    this.askedFor = userKeyOf(user);
    this.evaluate();
  }

  /** The dialog's button. Resolves with the refusal shown, or null when verified. */
  async verifyAge(dob: string): Promise<string | null> {
    const { store, db } = this.deps;
    const account = store.get();
    const user = account.user;
    if (!user || user.isAnonymous) {
      this.set({ asking: false });
      return null;
    }
    const refusal = verifyRefusal(dob, this.now());
    if (refusal) return refusal;
    const age = validAgeFromDob(dob, this.now())!;
    const key = userKeyOf(user);
    // The account document changes before the device's keys are written:
    // the gate waits, so it does not take this for another device's check.
    const release = this.hold();
    try {
      try {
        await db.setDoc(
          `users/${user.uid}`,
          { isAgeVerified: true, age, dob: dob || null },
          { merge: true },
        );
      } catch (error) {
        console.warn("Error saving age verification to Firestore:", error);
      }
      // Another account may have signed in meanwhile: its keys stay untouched.
      if (store.get().userKey !== key) return null;
      this.writeLocal(user.uid, age, dob);
      this.askedFor = null;
      store.set((state) => ({
        accountRecord: state.accountRecord
          ? { ...state.accountRecord, isAgeVerified: true, age, dob }
          : state.accountRecord,
      }));
    } finally {
      release();
    }
    this.deps.notify({ kind: "success", ...VERIFIED_TOAST });
    return null;
  }

  private writeLocal(uid: string, age: number, dob: string) {
    writeKey(ACCOUNT_KEYS.ageVerified(uid), true, this.storage);
    writeKey(ACCOUNT_KEYS.userAge(uid), age, this.storage);
    if (dob) writeKey(ACCOUNT_KEYS.userDob(uid), dob, this.storage);
    else removeKey(ACCOUNT_KEYS.userDob(uid).name, this.storage);
  }

  private set(change: Partial<AgeState>) {
    const next = { ...this.state, ...change };
    if (
      (Object.keys(next) as (keyof AgeState)[]).every((k) =>
        Object.is(next[k], this.state[k]),
      )
    )
      return;
    this.state = next;
    this.listeners.forEach((listener) => listener());
  }

  private scheduleMidnight() {
    const set =
      this.deps.setTimer ??
      ((run, ms) => {
        const timer = setTimeout(run, ms);
        return () => clearTimeout(timer);
      });
    this.stopTimer = set(() => {
      this.evaluate();
      this.scheduleMidnight();
    }, untilAfterMidnight(this.now()));
  }

  private evaluate() {
    if (this.held > 0) return;
    const account: AccountState = this.deps.store.get();
    const user = account.user;
    if (account.authLoading || !user) {
      this.set({
        kind: "none",
        age: null,
        dob: null,
        group: "unknown",
        asking: false,
      });
      return;
    }
    if (user.isAnonymous) {
      this.set({
        kind: "guest",
        age: null,
        dob: null,
        group: "unknown",
        asking: false,
      });
      return;
    }
    if (this.askedFor !== null && this.askedFor !== account.userKey)
      this.askedFor = null;
    if (!account.profileLoaded) {
      this.set({ kind: "none", asking: this.askedFor !== null });
      return;
    }
    const today = this.now();
    const record: Readonly<Record<string, unknown>> =
      account.accountRecord ?? {};
    const recordDob = text(record["dob"]);
    const localDob = readKey(ACCOUNT_KEYS.userDob(user.uid), this.storage);
    const fromRecord = validAgeFromDob(recordDob, today);
    const age = fromRecord ?? validAgeFromDob(localDob, today);
    const dob =
      fromRecord !== null
        ? recordDob
        : age !== null
          ? localDob
          : (recordDob ?? localDob);
    if (age !== null) {
      if (readKey(ACCOUNT_KEYS.userAge(user.uid), this.storage) !== age)
        writeKey(ACCOUNT_KEYS.userAge(user.uid), age, this.storage);
      this.syncRecordAge(account, age, recordDob);
    }
    const localVerified = readKey(
      ACCOUNT_KEYS.ageVerified(user.uid),
      this.storage,
    );
    const cloudVerified = record["isAgeVerified"] === true;
    const asking = (!localVerified && !cloudVerified) || age === null;
    if (!asking) this.askedFor = null;
    if (!asking && !localVerified) {
      this.deps.notify({
        ...CLOUD_VERIFIED_TOAST,
        id: "cloud_age_verification",
        icon: "☁️",
      });
      this.writeLocal(user.uid, age!, dob ?? "");
    }
    this.set({ kind: "member", age, dob, group: ageGroup(age), asking });
  }

  /** A verified record whose stored age fell behind the date of birth. */
  private syncRecordAge(
    account: AccountState,
    age: number,
    recordDob: string | null,
  ) {
    const record = account.accountRecord;
    if (!record || record["isAgeVerified"] !== true || !recordDob) return;
    if (record["age"] === age) return;
    const uid = record.uid;
    this.deps.store.set({ accountRecord: { ...record, age } });
    this.deps.db
      .setDoc(`users/${uid}`, { age }, { merge: true })
      .catch((error: unknown) =>
        console.warn("Failed to synchronize DOB-derived age:", error),
      );
  }
}
