/**
 * A prompt a tool card answers: the user message and one "[SMART_CARD]"
 * message, stored together in one batch; no model is asked.
 */
import { serverTimestamp } from "../../foundation/cloud/index.ts";
import {
  chatPath,
  isUntitled,
  messagePath,
  messagesPath,
  newMessageId,
  promptTitle,
} from "../store/records.ts";
import { SMART_CARD_CONTENT, type MessageRecord } from "../store/types.ts";
import { smartCardMessageId, userMessageId } from "./ids.ts";
import type { Runtime } from "./runtime.ts";
import type { Turn } from "./turn.ts";

export const SMART_CARD_FAILED =
  "Smart Card could not be sent. Please check your connection and try again.";
const TAG = "[SMART_CARD_SEND]";

type Stage =
  | "auth-validation"
  | "chat-ownership-read"
  | "chat-create"
  | "message-batch-write"
  | "complete";

export async function runSmartCardSend(rt: Runtime, turn: Turn): Promise<void> {
  const { db, store } = rt.deps;
  const current = () => rt.guard.isCurrent(turn.generation);
  rt.update({ typing: true, generating: true });
  const ms = rt.now();
  const at = new Date(ms);
  const user: MessageRecord = {
    id: userMessageId(ms, rt.random),
    role: "user",
    content: turn.prompt,
    timestamp: at,
    requestId: turn.sendId,
  };
  const card: MessageRecord = {
    id: smartCardMessageId(ms, rt.random),
    role: "ai",
    persona: turn.persona,
    content: SMART_CARD_CONTENT,
    timestamp: at,
    status: "done",
    requestId: turn.sendId,
  };

  if (rt.state().temporaryMode) {
    if (current())
      rt.update((now) => ({
        temporaryMessages: [...now.temporaryMessages, user, card],
      }));
    await rt.sleep(300);
    if (!turn.manualInput) rt.update({ composerText: "" });
    rt.update({ typing: false, generating: false });
    return;
  }

  const account = rt.uid();
  let stage: Stage = "auth-validation";
  let path = "chats";
  const trace = () =>
    rt.log(
      `${TAG} stage=${stage} sendId=${turn.sendId} path=${path} account=${account ?? "none"}`,
    );
  try {
    trace();
    if (!account || rt.uid() !== account)
      throw new Error(
        "Authenticated account changed before Smart Card send began.",
      );
    let chatId = turn.manualChatId ?? store.getState().activeChatId;
    let untitled = false;
    if (chatId) {
      stage = "chat-ownership-read";
      path = chatPath(chatId);
      trace();
      let usable = false;
      try {
        const snapshot = await db.getDoc(path, "server");
        usable = snapshot.exists() && snapshot.get("userId") === account;
        untitled =
          usable && isUntitled(snapshot.get("title") as string | undefined);
      } catch (error) {
        const code = (error as { code?: string }).code;
        if (code !== "permission-denied" && code !== "not-found") throw error;
      }
      if (!usable) {
        rt.log(
          `${TAG} Chat ${chatId} is missing or not owned by this account; creating a new chat.`,
        );
        if (store.getState().activeChatId === chatId) store.closeChat();
        chatId = null;
      }
      if (rt.uid() !== account)
        throw new Error(
          "Authenticated account changed during Smart Card chat validation.",
        );
    }
    if (!chatId) {
      stage = "chat-create";
      path = "chats";
      trace();
      const created = await db.addDoc("chats", {
        userId: account,
        isChaos: rt.state().chaosMode,
        title: promptTitle(turn.prompt),
        createdAt: serverTimestamp(),
        updatedAt: serverTimestamp(),
      });
      chatId = created.slice(created.lastIndexOf("/") + 1);
      store.addPendingChat({
        id: chatId,
        userId: account,
        isChaos: rt.state().chaosMode,
        title: promptTitle(turn.prompt),
        createdAt: at,
        updatedAt: at,
      });
      store.openChat(chatId);
    }
    stage = "message-batch-write";
    path = messagesPath(chatId);
    trace();
    const batch = db.batch();
    if (untitled)
      batch.update(chatPath(chatId), {
        title: promptTitle(turn.prompt),
        updatedAt: serverTimestamp(),
      });
    // Both messages get the same commit time; records of equal time come
    // in document-id order, so the prompt takes the smaller id.
    const [userId, cardId] = [
      newMessageId(db, chatId),
      newMessageId(db, chatId),
    ].sort();
    batch.set(messagePath(chatId, userId!), {
      role: "user",
      content: turn.prompt,
      timestamp: serverTimestamp(),
      requestId: turn.sendId,
    });
    batch.set(messagePath(chatId, cardId!), {
      role: "ai",
      persona: turn.persona,
      content: SMART_CARD_CONTENT,
      status: "done",
      timestamp: serverTimestamp(),
      requestId: turn.sendId,
    });
    await batch.commit();
    if (rt.uid() !== account) {
      rt.log(
        `${TAG} Send completed after an account change; stale UI updates were skipped.`,
      );
      return;
    }
    stage = "complete";
    trace();
  } catch (error) {
    const code = (error as { code?: string } | null)?.code ?? "unknown";
    const message = error instanceof Error ? error.message : String(error);
    rt.error(
      `${TAG} Failed at stage ${stage} (path ${path}, code ${code}): ${message}`,
    );
    if (current()) {
      if (!turn.manualInput) rt.update({ composerText: turn.prompt });
      rt.notify({
        kind: "error",
        text: SMART_CARD_FAILED,
        id: `smart-card-send-${turn.sendId}`,
        durationMs: 5000,
      });
    }
  } finally {
    if (current()) rt.update({ typing: false, generating: false });
  }
}
