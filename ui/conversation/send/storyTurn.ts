/**
 * Replies the devil-mode story writes itself, without asking a model: the
 * prompt it answered (when there is one) and the finished reply join the
 * open conversation and are stored with it, or the Ghost list in Ghost mode.
 */
import { serverTimestamp } from "../../foundation/cloud/index.ts";
import {
  chatPath,
  messagePath,
  newMessageId,
  storedForm,
} from "../store/records.ts";
import type { MessageRecord } from "../store/types.ts";
import { placeholderId, userMessageId } from "./ids.ts";
import type { StoryMessage } from "./pipelineDeps.ts";
import type { Runtime } from "./runtime.ts";
import { createChatForSend, targetChat } from "./turn.ts";

export interface StoryEntry {
  readonly reply: StoryMessage;
  /** The prompt the reply answers; a reply on its own has none. */
  readonly prompt?: string;
  readonly sendId: string;
  readonly manualChatId: string | null;
}

export function recordStoryReply(rt: Runtime, entry: StoryEntry): void {
  const ms = rt.now();
  const at = new Date(ms);
  const { reply, prompt, sendId } = entry;
  const aiFields = {
    role: "ai",
    persona: reply.persona,
    content: reply.content,
    timestamp: at,
    status: "done",
    requestId: sendId,
  } as const;
  const userFields = prompt
    ? ({
        role: "user",
        content: prompt,
        timestamp: at,
        requestId: sendId,
      } as const)
    : null;

  if (rt.state().temporaryMode) {
    const added: MessageRecord[] = [
      ...(userFields
        ? [{ id: userMessageId(ms, rt.random), ...userFields }]
        : []),
      { id: placeholderId(reply.persona, ms, rt.random), ...aiFields },
    ];
    rt.update((now) => ({
      temporaryMessages: [...now.temporaryMessages, ...added],
    }));
    return;
  }

  const { db, store } = rt.deps;
  let chatId = targetChat(rt, entry.manualChatId);
  // A reply on its own goes only into a conversation that is open.
  if (!chatId && !prompt) return;
  if (!chatId) {
    const created = createChatForSend(rt, prompt!);
    if (!created) return;
    chatId = created.chat.id;
    created.write.catch((error: unknown) =>
      rt.error("Story conversation write failed:", error),
    );
  }
  const target = chatId;
  const records: MessageRecord[] = [
    ...(userFields ? [{ id: newMessageId(db, target), ...userFields }] : []),
    { id: newMessageId(db, target), ...aiFields },
  ];
  store.addPendingMessages(target, records);
  Promise.all(
    records.map((record) =>
      db.setDoc(messagePath(target, record.id), {
        ...storedForm(record),
        timestamp: serverTimestamp(),
      }),
    ),
  )
    .then(() =>
      db.updateDoc(chatPath(target), { updatedAt: serverTimestamp() }),
    )
    .catch((error: unknown) => rt.error("Story message write failed:", error));
}
