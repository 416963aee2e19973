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

/** The three deletions of one conversation; each may fail without stopping the next. */
export async function deleteConversationData(
  db: CloudDatabase,
  uid: string | null,
  chatId: string,
): Promise<void> {
  await deleteMessages(db, chatId).catch(ignore);
  await db.deleteDoc(chatPath(chatId)).catch(ignore);
  if (uid) await db.deleteDoc(legacyChatPath(uid, chatId)).catch(ignore);
}

/** Every conversation the database holds for the account, with its messages. */
export async function purgeConversations(
  db: CloudDatabase,
  uid: string,
  log: (line: string, ...details: unknown[]) => void,
): Promise<void> {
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
      await db.deleteDoc(chat.path);
    }
  } catch (error) {
    log("[DANGER] Error purging root chats:", error);
  }
}
