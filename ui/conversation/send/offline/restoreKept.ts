/**
 * Writes again, on this device, the records of a kept turn that an earlier
 * page showed but closed before the device had stored them (the cloud client
 * keeps a write once it is in its queue, a moment after the call): the
 * conversation the send created, the prompt and the placeholders. They then
 * show while still offline and reach the service through the client's queue.
 * A conversation or prompt deleted since stays deleted; its turn is forgotten.
 */
import {
  serverTimestamp,
  type CloudDatabase,
} from "../../../foundation/cloud/index.ts";
import { chatPath, messagePath } from "../../store/records.ts";
import type { Runtime } from "../runtime.ts";
import type { HeldSends, HeldTurn } from "./heldSends.ts";

type Known = "stored" | "deleted" | "unknown";

/** What the device knows of a document: its copy, a deletion, or nothing. */
async function known(db: CloudDatabase, path: string): Promise<Known> {
  try {
    return (await db.getDoc(path, "cache")).exists() ? "stored" : "deleted";
  } catch {
    return "unknown";
  }
}

export async function restoreKept(
  rt: Runtime,
  held: HeldSends,
  uid: string,
): Promise<void> {
  for (const kept of held.waiting(uid)) {
    if (rt.uid() !== uid) return;
    await restoreTurn(rt, held, uid, kept);
  }
}

async function restoreTurn(
  rt: Runtime,
  held: HeldSends,
  uid: string,
  kept: HeldTurn,
): Promise<void> {
  const { db } = rt.deps;
  const write = (path: string, data: Record<string, unknown>) => {
    const step = `Firestore write kept record ${path}`;
    rt.stepStart("12", step);
    db.setDoc(path, data).then(
      () => rt.stepEnd("12", step),
      (error: unknown) => rt.stepFailed("12", step, error),
    );
  };
  const chat = await known(db, chatPath(kept.chatId));
  if (chat === "deleted") return held.forget(uid, kept.sendId);
  if (chat === "unknown") {
    // An older conversation the device does not hold: the service decides.
    if (!kept.newChat) return;
    write(chatPath(kept.chatId), {
      userId: uid,
      isChaos: kept.newChat.isChaos,
      title: kept.newChat.title,
      createdAt: serverTimestamp(),
      updatedAt: serverTimestamp(),
    });
  }
  const prompt = await known(db, messagePath(kept.chatId, kept.userMessageId));
  if (prompt === "deleted") return held.forget(uid, kept.sendId);
  if (prompt === "unknown") {
    rt.log(`Writing the prompt of the kept turn ${kept.sendId} again.`);
    write(messagePath(kept.chatId, kept.userMessageId), {
      role: "user",
      content: kept.prompt,
      requestId: kept.sendId,
      timestamp: serverTimestamp(),
    });
  }
  for (const reply of kept.replies) {
    const path = messagePath(kept.chatId, reply.messageId);
    if ((await known(db, path)) !== "unknown") continue;
    write(path, {
      role: "ai",
      persona: reply.persona,
      content: "",
      status: "loading",
      requestId: kept.sendId,
      timestamp: serverTimestamp(),
    });
  }
}
