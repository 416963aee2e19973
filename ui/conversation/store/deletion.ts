/**
 * Removing conversations from the database: the messages of one
 * conversation all at once, then its record and the legacy per-account copy.
 */
import type { CloudDatabase } from "../../foundation/cloud/index.ts";
import { chatPath, legacyChatPath, messagesPath } from "./records.ts";

const ignore = () => undefined;

async function deleteMessages(db: CloudDatabase, chatId: string) {
  const snapshot = await db.getDocs({ collection: messagesPath(chatId) });
  await Promise.all(snapshot.docs.map((doc) => db.deleteDoc(doc.path)));
}

/**
 * The three deletions of one conversation; each may fail without stopping
 * the next. True when its record is gone (the conversation no longer lists).
 */
export async function deleteConversationData(
  db: CloudDatabase,
  uid: string | null,
  chatId: string,
): Promise<boolean> {
  await deleteMessages(db, chatId).catch(ignore);
  const gone = await db.deleteDoc(chatPath(chatId)).then(
    () => true,
    () => false,
  );
  if (uid) await db.deleteDoc(legacyChatPath(uid, chatId)).catch(ignore);
  return gone;
}

/** How a run over several conversations ended: what went and what is left. */
export interface DeletionOutcome {
  readonly deleted: readonly string[];
  readonly left: readonly string[];
}

/** Deletes the conversations one after another; one that fails does not stop the rest. */
export async function deleteConversations(
  db: CloudDatabase,
  uid: string | null,
  ids: Iterable<string>,
): Promise<DeletionOutcome> {
  const deleted: string[] = [];
  const left: string[] = [];
  for (const id of ids)
    ((await deleteConversationData(db, uid, id)) ? deleted : left).push(id);
  return { deleted, left };
}

/** The notice after a run: the count deleted, and what is still stored. */
export function deletionNotice(
  outcome: DeletionOutcome,
  everything: boolean,
  titleOf: (id: string) => string,
): { kind: "success" | "error"; text: string } {
  if (outcome.left.length === 0)
    return {
      kind: "success",
      text: everything
        ? "All chats have been permanently wiped."
        : `${outcome.deleted.length} chat(s) permanently deleted.`,
    };
  const names = outcome.left.map((id) => `"${titleOf(id)}"`).join(", ");
  return {
    kind: "error",
    text: `${outcome.deleted.length} chat(s) permanently deleted. ${outcome.left.length} could not be deleted and are still stored: ${names}. Please try again.`,
  };
}

/**
 * Every conversation the database holds for the account, with its messages.
 * A conversation that cannot be deleted is logged and the purge goes on;
 * the ids of those left are the answer.
 */
export async function purgeConversations(
  db: CloudDatabase,
  uid: string,
  log: (line: string, ...details: unknown[]) => void,
): Promise<string[]> {
  const left: string[] = [];
  try {
    const chats = await db.getDocs({
      collection: "chats",
      where: [{ field: "userId", value: uid }],
    });
    for (const chat of chats.docs) {
      try {
        await deleteMessages(db, chat.id);
      } catch (error) {
        log(`[DANGER] Error deleting messages for chat ${chat.id}:`, error);
      }
      try {
        await db.deleteDoc(chat.path);
      } catch (error) {
        log(`[DANGER] Error deleting chat ${chat.id}:`, error);
        left.push(chat.id);
      }
    }
  } catch (error) {
    log("[DANGER] Error purging root chats:", error);
  }
  return left;
}
