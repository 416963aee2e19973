/** `handleRetry`: ask one persona again for one reply of an earlier turn. */
import type { PersonaKey } from "../personas/personaTable.ts";
import { messagePath } from "../store/records.ts";
import { CHAT_UNAVAILABLE, type MessageRecord } from "../store/types.ts";
import { askPersona, brokenReplyInfo } from "./askPersona.ts";
import { retryHistory } from "./history.ts";
import { makeSendId } from "./ids.ts";
import { mediaFromRecord } from "./prepareTurn.ts";
import type { Runtime } from "./runtime.ts";

export const RETRY_FAILED = "Failed to retry the conversation.";

export async function handleRetry(
  rt: Runtime,
  messageId: string,
  persona: PersonaKey,
): Promise<void> {
  const { db, store } = rt.deps;
  const temporary = rt.state().temporaryMode;
  const chatId = store.getState().activeChatId;
  if (!rt.uid() || rt.state().typing || (!temporary && !chatId)) return;
  if (!temporary && chatId && !store.isOwned(chatId)) {
    store.closeChat();
    rt.notify({ kind: "error", text: CHAT_UNAVAILABLE });
    return;
  }
  rt.update({ typing: true });
  const generation = rt.guard.advance();
  const current = () => rt.guard.isCurrent(generation);

  const patch = (fields: Partial<MessageRecord>) => {
    if (temporary) {
      rt.update((now) => ({
        temporaryMessages: now.temporaryMessages.map((message) =>
          message.id === messageId ? { ...message, ...fields } : message,
        ),
      }));
    } else {
      store.patchShownMessage(messageId, fields);
    }
  };

  try {
    const list = temporary
      ? rt.state().temporaryMessages
      : store.getState().messages;
    const index = list.findIndex((message) => message.id === messageId);
    if (index <= 0) return;
    const promptMessage = list
      .slice(0, index)
      .reverse()
      .find((message) => message.role === "user");
    if (!promptMessage) return;
    const sendId = promptMessage.requestId ?? makeSendId(rt.random);
    const history = retryHistory(list, index);

    patch({ status: "loading" });
    if (!temporary && chatId) {
      db.updateDoc(messagePath(chatId, messageId), { status: "loading" }).then(
        () => rt.log("handleRetry status: loading update succeeded"),
        (error: unknown) =>
          rt.error("handleRetry status: loading update failed:", error),
      );
    }

    const answer = await askPersona(rt, {
      messageId,
      current,
      persona,
      prompt: promptMessage.content,
      history,
      sendId,
      media: mediaFromRecord(promptMessage.attachment),
      script: null,
    });
    if (!current()) return;
    const retried = list[index];
    const fields = {
      content: answer.text,
      status: "done",
      requestId: sendId,
      // A reply that broke off says so; a whole one drops an earlier mark.
      ...(answer.broken !== null
        ? { errorInfo: brokenReplyInfo(answer.broken) }
        : retried?.errorInfo?.type === "stream"
          ? { errorInfo: null }
          : {}),
    } as const;
    patch(fields);
    rt.live.clear(messageId);
    if (!temporary && chatId) {
      db.updateDoc(messagePath(chatId, messageId), fields).then(
        () => rt.log("handleRetry update succeeded"),
        (error: unknown) => rt.error("handleRetry update failed:", error),
      );
    }
  } catch (error) {
    rt.error("Retry error:", error);
    rt.live.clear(messageId);
    rt.notify({ kind: "error", text: RETRY_FAILED });
  } finally {
    if (current()) rt.update({ typing: false, generating: false });
  }
}
