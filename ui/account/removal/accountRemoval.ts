/**
 * "Delete Everything" (the account's data, the person stays signed in) and
 * account deletion (the data, then the account). Both first wait until the
 * writes queued on this device have reached the service, so none of them can
 * bring purged data back, and keep the cloud client's session key.
 */
import type { CloudAuth } from "../../foundation/cloud/index.ts";
import { purgeUserData, type PurgeDb } from "./purgeUserData.ts";
import { signInAgeSeconds } from "./signInAge.ts";

export const SECURITY_TIMEOUT =
  "Security timeout: Please log out and log back in, then retry deleting your account.";
export const OFFLINE =
  "You're offline. Reconnect so your cloud data can be deleted.";
export const QUEUE_STUCK =
  "Changes made on this device have not reached the cloud yet. Reconnect and try again.";
export const AUTH_DELETE_FAILED = "Failed to delete authentication account.";
export const EVERYTHING_ERASED = "All Glimmet Den data erased.";
export const EVERYTHING_FAILED = "Failed to clear cloud data.";
export const ACCOUNT_DELETED = "Glimmet Den account deleted successfully.";

export type DeletionStep =
  | "Preparing..."
  | "Deleting cloud data..."
  | "Deleting account..."
  | "Signing out..."
  | "Completed.";

/** A refusal before anything was deleted; `needsSignIn` offers a fresh sign-in. */
export class RemovalRefused extends Error {
  constructor(
    message: string,
    readonly needsSignIn = false,
  ) {
    super(message);
    this.name = "RemovalRefused";
  }
}

export interface RemovalDeps {
  readonly auth: Pick<
    CloudAuth,
    "currentUser" | "getIdToken" | "deleteUser" | "signOut"
  >;
  readonly db: PurgeDb;
  readonly online: () => boolean;
  /** Clears the device's keys (never the cloud session) and the in-memory state. */
  readonly forgetLocalData: () => void;
  readonly recentLoginSeconds: number;
  /** Holds whatever follows the account (the age gate) while a removal runs. */
  readonly hold?: () => () => void;
  readonly pendingTimeoutMs?: number;
  readonly pause?: (ms: number) => Promise<void>;
}

async function settleQueue(deps: RemovalDeps): Promise<void> {
  if (!deps.online()) throw new RemovalRefused(OFFLINE);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stuck = new Promise<never>((_, reject) => {
    timer = setTimeout(
      () => reject(new RemovalRefused(QUEUE_STUCK)),
      deps.pendingTimeoutMs ?? 15_000,
    );
  });
  try {
    await Promise.race([deps.db.waitForPendingWrites(), stuck]);
  } finally {
    clearTimeout(timer);
  }
}

function signedInUid(deps: RemovalDeps): string {
  const user = deps.auth.currentUser();
  if (!user) throw new RemovalRefused("Nobody is signed in.");
  return user.uid;
}

export async function deleteEverything(deps: RemovalDeps): Promise<void> {
  const uid = signedInUid(deps);
  await settleQueue(deps);
  const release = deps.hold?.();
  try {
    await purgeUserData(deps.db, uid);
    deps.forgetLocalData();
  } finally {
    release?.();
  }
}

/** The service would refuse the deletion: ask for a fresh sign-in first. */
export async function checkRecentSignIn(deps: RemovalDeps): Promise<void> {
  const token = await deps.auth.getIdToken(true);
  const age = signInAgeSeconds(token);
  if (age === null || age > deps.recentLoginSeconds)
    throw new RemovalRefused(SECURITY_TIMEOUT, true);
}

const codeOf = (error: unknown) => (error as { code?: unknown } | null)?.code;

export async function deleteAccount(
  deps: RemovalDeps,
  progress: (step: DeletionStep) => void,
): Promise<void> {
  const pause =
    deps.pause ?? ((ms: number) => new Promise((r) => setTimeout(r, ms)));
  progress("Preparing...");
  await pause(400);
  const uid = signedInUid(deps);
  await checkRecentSignIn(deps);
  progress("Deleting cloud data...");
  await settleQueue(deps);
  const release = deps.hold?.();
  try {
    await removeAccount(deps, uid, progress);
  } finally {
    release?.();
  }
}

async function removeAccount(
  deps: RemovalDeps,
  uid: string,
  progress: (step: DeletionStep) => void,
): Promise<void> {
  await purgeUserData(deps.db, uid);
  deps.forgetLocalData();
  // The account's own syncs may have written again meanwhile: sweep once more.
  await settleQueue(deps);
  await purgeUserData(deps.db, uid);
  progress("Deleting account...");
  try {
    await deps.auth.deleteUser();
  } catch (error) {
    if (codeOf(error) === "auth/requires-recent-login")
      throw new Error(SECURITY_TIMEOUT);
    throw new Error(
      error instanceof Error && error.message
        ? error.message
        : AUTH_DELETE_FAILED,
    );
  }
  progress("Signing out...");
  try {
    await deps.auth.signOut();
  } catch (error) {
    console.log("Sign out during account deletion notice:", error);
  }
  // Anything written back while the account was going is removed as well.
  deps.forgetLocalData();
  progress("Completed.");
}
