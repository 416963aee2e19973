/**
 * Deleting a conversation from the sidebar: it leaves the list at once and a
 * notice offers Undo for a few seconds; the delete is sent when the notice
 * closes without Undo, or when the page is hidden for good before that.
 */
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import type { ConversationStore } from "./storeApi.ts";

export const UNDO_WINDOW_MS = 6_000;
/** The notice names the conversation, so several deletes stay apart. */
export const chatDeletedText = (title: string) =>
  `Deleted "${title.trim() || "Untitled Chat"}".`;

type DeleteStore = Pick<
  ConversationStore,
  "chat" | "deleteChat" | "undoDelete" | "commitDeletes"
>;

export function deleteWithUndo(
  store: DeleteStore,
  chatId: string,
  show: (notice: NoticeInput) => unknown,
): void {
  const title = store.chat(chatId)?.title ?? "";
  if (!store.deleteChat(chatId)) return;
  show({
    id: `chat-deleted-${chatId}`,
    kind: "plain",
    text: chatDeletedText(title),
    durationMs: UNDO_WINDOW_MS,
    action: { label: "Undo", run: () => store.undoDelete(chatId) },
    onClose: (how) => {
      if (how !== "action") store.commitDeletes(chatId);
    },
  });
}

/**
 * "pagehide" is the last event a closing or navigating page is sure to get;
 * the held deletes go out then (the write queue keeps them across the
 * unload, and the store's device-local list covers the rest).
 */
export function commitDeletesOnPageHide(
  store: Pick<ConversationStore, "commitDeletes">,
  target: Pick<Window, "addEventListener" | "removeEventListener">,
): () => void {
  const hide = () => store.commitDeletes();
  target.addEventListener("pagehide", hide);
  return () => target.removeEventListener("pagehide", hide);
}
