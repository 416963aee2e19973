/**
 * A location prompt while "Use Google Maps data" is off: no model is asked;
 * every persona answers that map data needs permission.
 */
import { serverTimestamp } from "../../foundation/cloud/index.ts";
import { messagesPath } from "../store/records.ts";
import type { MessageRecord, PermissionErrorInfo } from "../store/types.ts";
import { placeholderId, userMessageId } from "./ids.ts";
import type { Runtime } from "./runtime.ts";
import { createChatForSend, targetChat, type Turn } from "./turn.ts";

export const PERMISSION_REPLY = "error due to the lack of permission";
export const PERMISSION_ERROR: PermissionErrorInfo = {
  type: "permission",
  message: "Permission Required",
  advice: "please enable Use Google Maps data to access the maps",
};

export async function answerMapsPermission(rt: Runtime, turn: Turn) {
  const current = () => rt.guard.isCurrent(turn.generation);
  rt.update({ typing: true });
  try {
    if (rt.state().temporaryMode) {
      const ms = rt.now();
      const at = new Date(ms);
      const messages: MessageRecord[] = [
        {
          id: userMessageId(ms, rt.random),
          role: "user",
          content: turn.prompt,
          timestamp: at,
        },
        ...turn.personas.map((persona): MessageRecord => ({
          id: placeholderId(persona, ms, rt.random),
          role: "ai",
          persona,
          content: PERMISSION_REPLY,
          timestamp: at,
          status: "done",
          errorInfo: PERMISSION_ERROR,
        })),
      ];
      rt.update((now) => ({
        temporaryMessages: [...now.temporaryMessages, ...messages],
      }));
    } else {
      await writePermissionAnswer(rt, turn, current);
    }
  } catch (error) {
    rt.error("Chat Error:", error);
  }
  await rt.sleep(500);
  if (!current()) return;
  if (!turn.manualInput) rt.update({ composerText: "" });
  rt.update({ typing: false, generating: false });
}

async function writePermissionAnswer(
  rt: Runtime,
  turn: Turn,
  current: () => boolean,
) {
  const { db } = rt.deps;
  let chatId = targetChat(rt, turn.manualChatId);
  if (!chatId) {
    const description = "Firestore create chat on map query";
    rt.stepStart("3", description);
    const created = createChatForSend(rt, turn.prompt);
    if (!created) return;
    try {
      await created.write;
    } catch (error) {
      rt.stepFailed("3", description, error);
      throw error;
    }
    rt.stepEnd("3", description);
    chatId = created.chat.id;
    if (!current()) return;
  }
  const collection = messagesPath(chatId);
  const userStep = "Firestore write user message on map query";
  rt.stepStart("5", userStep);
  await db.addDoc(collection, {
    role: "user",
    content: turn.prompt,
    timestamp: serverTimestamp(),
  });
  rt.stepEnd("5", userStep);
  if (!current()) return;
  for (const persona of turn.personas) {
    const step = `Firestore write AI message on map query (${persona})`;
    rt.stepStart("6", step);
    await db.addDoc(collection, {
      role: "ai",
      persona,
      content: PERMISSION_REPLY,
      status: "done",
      errorInfo: PERMISSION_ERROR,
      timestamp: serverTimestamp(),
    });
    rt.stepEnd("6", step);
    if (!current()) return;
  }
}
