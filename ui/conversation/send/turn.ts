/** What one send has settled before it writes anything. */
import type { PersonaKey } from "../personas/personaTable.ts";
import type { Media } from "../routing/routingTypes.ts";
import { serverTimestamp } from "../../foundation/cloud/index.ts";
import { chatPath } from "../store/records.ts";
import type { AttachmentRecord, ChatRecord } from "../store/types.ts";
import { promptTitle } from "../store/records.ts";
import type { ScriptedReplies } from "./pipelineDeps.ts";
import type { Runtime } from "./runtime.ts";

export interface Turn {
  readonly prompt: string;
  readonly sendId: string;
  /** The personas asked, in persona order. */
  readonly personas: readonly PersonaKey[];
  readonly persona: PersonaKey;
  readonly media: Media | null;
  readonly attachment: AttachmentRecord | undefined;
  /** The prompt came as an argument: the composer is left alone. */
  readonly manualInput: boolean;
  readonly manualChatId: string | null;
  readonly generation: number;
  /** The devil-mode story's replies, when it scripts this turn. */
  readonly script: ScriptedReplies | null;
}

/** The conversation a send writes into; one that fails the ownership test is closed. */
export function targetChat(
  rt: Runtime,
  manualChatId: string | null,
): string | null {
  const { store } = rt.deps;
  const chatId = manualChatId ?? store.getState().activeChatId;
  if (chatId === null) return null;
  if (store.isOwned(chatId)) return chatId;
  if (store.getState().activeChatId === chatId) store.closeChat();
  return null;
}

/**
 * A conversation created by a send: shown and opened at once, its record
 * written in the background. Returns the record and the write.
 */
export function createChatForSend(
  rt: Runtime,
  prompt: string,
): { chat: ChatRecord; write: Promise<void> } | null {
  const uid = rt.uid();
  if (!uid) return null;
  const { db, store } = rt.deps;
  const path = db.newDocumentPath("chats");
  const created = new Date(rt.now());
  const chat: ChatRecord = {
    id: path.slice(path.lastIndexOf("/") + 1),
    userId: uid,
    isChaos: rt.state().chaosMode,
    title: promptTitle(prompt),
    createdAt: created,
    updatedAt: created,
  };
  const write = db.setDoc(chatPath(chat.id), {
    userId: chat.userId,
    isChaos: chat.isChaos,
    title: chat.title,
    createdAt: serverTimestamp(),
    updatedAt: serverTimestamp(),
  });
  store.addPendingChat(chat, write);
  store.openChat(chat.id);
  return { chat, write };
}
