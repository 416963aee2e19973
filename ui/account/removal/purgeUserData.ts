/**
 * Removing what an account owns in the cloud, as far as the client may: its
 * conversations with their messages, the public copies it published, the
 * documents under `users/{uid}` and the account document. Deletes go in
 * batches of at most 500; every failure is collected and reported, never
 * swallowed, so a caller cannot mistake a partial purge for a complete one.
 */
import type { CloudDatabase } from "../../foundation/cloud/index.ts";

export const USER_SUBCOLLECTIONS = [
  "chats",
  "pets",
  "sessions",
  "smart_cards",
  "army",
  "devil_mode",
  "preferences",
  "settings",
  "shares",
] as const;

export const BATCH_LIMIT = 500;

export type PurgeDb = Pick<
  CloudDatabase,
  "getDoc" | "getDocs" | "batch" | "waitForPendingWrites"
>;

/** A purge that left something behind; `failed` names what. */
export class PurgeError extends Error {
  constructor(readonly failed: readonly string[]) {
    super(
      `Cloud data cleanup failed (${failed.join(", ")}). Account deletion aborted.`,
    );
    this.name = "PurgeError";
  }
}

export async function deleteInBatches(
  db: Pick<CloudDatabase, "batch">,
  paths: readonly string[],
): Promise<void> {
  for (let start = 0; start < paths.length; start += BATCH_LIMIT) {
    const batch = db.batch();
    for (const path of paths.slice(start, start + BATCH_LIMIT))
      batch.delete(path);
    await batch.commit();
  }
}

async function pathsIn(db: PurgeDb, collection: string): Promise<string[]> {
  const snapshot = await db.getDocs({ collection }, "server");
  return snapshot.docs.map((doc) => doc.path);
}

export async function purgeUserData(db: PurgeDb, uid: string): Promise<void> {
  const failed: string[] = [];
  const attempt = async (name: string, work: () => Promise<void>) => {
    try {
      await work();
    } catch (error) {
      console.warn(`[DANGER] Error deleting ${name}:`, error);
      failed.push(name);
    }
  };

  await attempt("conversations", async () => {
    const chats = await db.getDocs(
      { collection: "chats", where: [{ field: "userId", value: uid }] },
      "server",
    );
    for (const chat of chats.docs) {
      // Messages first: the access rules read the conversation record.
      await deleteInBatches(db, await pathsIn(db, `${chat.path}/messages`));
      await deleteInBatches(db, [chat.path]);
    }
  });
  await attempt("public shares", async () => {
    const pointers = await db.getDocs(
      { collection: `users/${uid}/shares` },
      "server",
    );
    // A share already gone (an earlier, interrupted purge) is skipped: the
    // service refuses to delete what does not exist.
    const shares = await Promise.all(
      pointers.docs.map((doc) => db.getDoc(`publicShares/${doc.id}`, "server")),
    );
    await deleteInBatches(
      db,
      shares.filter((share) => share.exists()).map((share) => share.path),
    );
  });
  for (const name of USER_SUBCOLLECTIONS)
    await attempt(`subcollection ${name}`, async () =>
      deleteInBatches(db, await pathsIn(db, `users/${uid}/${name}`)),
    );
  // The account document last, and only when everything under it went.
  if (failed.length === 0)
    await attempt("account document", () =>
      deleteInBatches(db, [`users/${uid}`]),
    );
  if (failed.length) {
    console.error("[DANGER] Error in purgeUserFirestoreData:", failed);
    throw new PurgeError(failed);
  }
}
