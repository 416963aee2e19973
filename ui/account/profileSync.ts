/**
 * Keeps `users/{uid}` and the UI's account record in step: the user's
 * profile is merged in at every change of the user object, and the document
 * is followed live while the account stays signed in.
 */
import {
  serverTimestamp,
  type CloudDatabase,
  type CloudUser,
  type DocumentSnapshot,
} from "../foundation/cloud/index.ts";
import { notices } from "../foundation/notices/notices.ts";
import { ACCOUNT_KEYS, writeKey } from "../foundation/storage/localKeys.ts";
import { photoOf, recordFromDocument } from "./accountRecord.ts";
import type { AccountStore } from "./accountState.ts";
import { reportFirestoreError } from "./cloudReachability.ts";
import {
  defaultSyncedFields,
  fieldsAfterSnapshot,
  isStringList,
  storedSyncedFields,
  syncedText,
} from "./syncedFields.ts";

const isQuotaError = (error: unknown): boolean => {
  const text = String((error as Error)?.message ?? error);
  return (
    text.includes("quota") ||
    text.includes("resource-exhausted") ||
    (error as { code?: unknown })?.code === "resource-exhausted"
  );
};

export class ProfileSync {
  private followedUid: string | null = null;
  private stopFollowing: (() => void) | null = null;

  constructor(
    private readonly store: AccountStore,
    private readonly db: CloudDatabase,
  ) {}

  /** Called for every user object the sign-in state reports. */
  onUser(user: CloudUser | null): void {
    if (!user) {
      this.stop();
      return;
    }
    this.db
      .setDoc(
        `users/${user.uid}`,
        {
          uid: user.uid,
          email: user.email,
          displayName: user.displayName,
          photoURL: photoOf(user),
          updatedAt: serverTimestamp(),
        },
        { merge: true },
      )
      .catch((error: unknown) =>
        console.error("Error syncing user profile:", error),
      );
    this.store.set({ avatarFailed: false });
    if (this.followedUid !== user.uid) this.follow(user.uid);
  }

  stop(): void {
    this.stopFollowing?.();
    this.stopFollowing = null;
    this.followedUid = null;
  }

  private follow(uid: string): void {
    this.stop();
    this.followedUid = uid;
    const path = `users/${uid}`;
    const stop = this.db.onDocSnapshot(
      path,
      (snapshot) => this.onSnapshot(uid, snapshot),
      (error) => {
        if (this.store.get().user?.uid !== uid) return;
        if (this.followedUid === uid) this.stop();
        if (isQuotaError(error)) {
          this.store.set({ quotaExceeded: true });
          notices.show({
            kind: "error",
            id: "profile-quota-toast",
            text: "Database quota exceeded. User profile stream paused.",
          });
        }
        try {
          reportFirestoreError(error, "get", path, this.store.get().user);
        } catch {
          // reported; the account keeps its last known record
        }
        this.store.set({ profileLoaded: true });
      },
    );
    // The callback may already have stopped it.
    if (this.followedUid === uid) this.stopFollowing = stop;
    else stop();
  }

  private onSnapshot(uid: string, snapshot: DocumentSnapshot): void {
    const state = this.store.get();
    if (state.user?.uid !== uid) return;
    const data = snapshot.exists() ? (snapshot.data() ?? {}) : null;
    if (!data) {
      this.store.set({
        baseline: { uid, text: syncedText(defaultSyncedFields()) },
        profileLoaded: true,
      });
      return;
    }
    const record = recordFromDocument(uid, data);
    const sameRecord =
      JSON.stringify(record) === JSON.stringify(state.accountRecord);
    const badges = data["badges"];
    const fields = fieldsAfterSnapshot(state.fields, data, state);
    const badgesTaken = isStringList(badges) && fields.badges === badges;
    if (badgesTaken) writeKey(ACCOUNT_KEYS.badges(uid), badges);
    this.store.set({
      ...(sameRecord ? {} : { accountRecord: record }),
      fields,
      ...(badgesTaken ? { badgeResetPending: false } : {}),
      baseline: { uid, text: syncedText(storedSyncedFields(data)) },
      profileLoaded: true,
    });
  }
}
