/**
 * Sends what an earlier page (or this one, for another account) kept for the
 * connection: once the service answers, each kept turn's replies whose
 * placeholders still wait are asked for, one turn at a time, as a send of
 * its own — a new send generation for the signed-in account, with the
 * typing flag up so the composer queues meanwhile and Stop cancels it.
 */
import {
  CloudError,
  serverTimestamp,
} from "../../../foundation/cloud/index.ts";
import {
  chatPath,
  messageFromDocument,
  messagePath,
  storedForm,
} from "../../store/records.ts";
import { turnStreamsFor } from "../../routing/turnStreams.ts";
import type { MessageRecord } from "../../store/types.ts";
import { answerPlaceholder, stampAfter } from "../persistentTurn.ts";
import { mediaFromRecord } from "../prepareTurn.ts";
import type { Runtime } from "../runtime.ts";
import type { Turn } from "../turn.ts";
import type { HeldSends, HeldTurn } from "./heldSends.ts";
import { restoreKept } from "./restoreKept.ts";

/** Starts resuming whenever the connection returns or an account signs in; the result stops it. */
export function resumeHeldSends(rt: Runtime, held: HeldSends): () => void {
  let running = false;
  let again = false;
  let stopped = false;
  const run = async () => {
    if (running) {
      again = true;
      return;
    }
    running = true;
    try {
      do {
        again = false;
        await resumeAll(rt, held, () => stopped);
      } while (again && !stopped);
    } catch (error) {
      rt.error("Sending the turns kept offline failed:", error);
    } finally {
      running = false;
    }
  };
  let account = rt.uid();
  const leaveStore = rt.deps.store.subscribe(() => {
    if (rt.uid() === account) return;
    account = rt.uid();
    void run();
  });
  const leaveGate = held.gate.onReturn(() => void run());
  void run();
  return () => {
    stopped = true;
    leaveStore();
    leaveGate();
  };
}

async function resumeAll(
  rt: Runtime,
  held: HeldSends,
  stopped: () => boolean,
): Promise<void> {
  // The page's own held requests, woken by the same return, settle first.
  await Promise.resolve();
  const account = rt.uid();
  if (!account || stopped()) return;
  await restoreKept(rt, held, account);
  const tried = new Set<string>();
  for (;;) {
    const uid = rt.uid();
    if (!uid || !held.gate.online() || stopped()) return;
    const turn = held.waiting(uid).find((t) => !tried.has(t.sendId));
    if (!turn) return;
    tried.add(turn.sendId);
    if (!(await resumeTurn(rt, held, uid, turn))) return;
  }
}

/** Waits until no send or retry runs. */
async function idle(rt: Runtime): Promise<void> {
  while (rt.state().typing) {
    await new Promise<void>((resolve) => {
      const leave = rt.subscribe(() => {
        if (rt.state().typing) return;
        leave();
        resolve();
      });
    });
  }
}

/** False when the service does not answer: the turn stays kept for the next return. */
async function resumeTurn(
  rt: Runtime,
  held: HeldSends,
  uid: string,
  kept: HeldTurn,
): Promise<boolean> {
  const { db } = rt.deps;
  const read = (messageId: string) =>
    db.getDoc(messagePath(kept.chatId, messageId), "server");
  let user: MessageRecord | null;
  const placeholders: MessageRecord[] = [];
  /** Placeholders the earlier page showed but closed before the device kept them. */
  const missing: MessageRecord[] = [];
  try {
    // The service itself must answer (a refusal is an answer too: the
    // conversation may not be stored there yet); the turn's own writes,
    // queued by the cloud client while offline, are delivered first.
    await db.getDoc(chatPath(kept.chatId), "server").catch((error) => {
      if (!(error instanceof CloudError && error.status > 0)) throw error;
    });
    await db.waitForPendingWrites();
    const userDoc = await read(kept.userMessageId);
    user = userDoc.exists() ? messageFromDocument(userDoc) : null;
    for (const reply of kept.replies) {
      const doc = await read(reply.messageId);
      const placeholder = doc.exists()
        ? messageFromDocument(doc)
        : {
            id: reply.messageId,
            role: "ai" as const,
            persona: reply.persona,
            content: "",
            status: "loading" as const,
            requestId: kept.sendId,
          };
      if (!doc.exists()) missing.push(placeholder);
      if (placeholder.status === "loading" && placeholder.persona)
        placeholders.push(placeholder);
    }
  } catch (error) {
    rt.log("Kept turn waits: the service did not answer.", error);
    return false;
  }
  if (rt.uid() !== uid) return true;
  if (!user) {
    // The conversation or its prompt is gone: nothing to answer.
    await held.forget(uid, kept.sendId);
    return true;
  }

  const asked: MessageRecord[] = [];
  for (const reply of kept.replies) {
    const mine = await held.claim(uid, kept.sendId, reply.messageId);
    const placeholder = placeholders.find((p) => p.id === reply.messageId);
    // A reply answered meanwhile (or deleted) is only taken off the list.
    if (mine && placeholder) asked.push(placeholder);
  }
  if (asked.length === 0) return true;
  for (const placeholder of missing.filter((m) => asked.includes(m))) {
    const step = `Firestore write kept AI placeholder ${placeholder.id}`;
    rt.stepStart("15", step);
    db.setDoc(messagePath(kept.chatId, placeholder.id), {
      ...storedForm(placeholder),
      content: "",
      timestamp: serverTimestamp(),
    }).then(
      () => rt.stepEnd("15", step),
      (error: unknown) => rt.stepFailed("15", step, error),
    );
  }

  await idle(rt);
  if (rt.uid() !== uid) return true;
  const generation = rt.guard.advance();
  const current = () => rt.guard.isCurrent(generation);
  const turn: Turn = {
    prompt: kept.prompt,
    sendId: kept.sendId,
    personas: asked.map((p) => p.persona!),
    persona: asked[0]!.persona!,
    media: mediaFromRecord(user.attachment),
    attachment: user.attachment,
    manualInput: true,
    manualChatId: kept.chatId,
    generation,
    script: null,
  };
  rt.log(
    `Sending the turn ${kept.sendId} kept offline to ${turn.personas.join(", ")}.`,
  );
  rt.update({ typing: true, generating: true });
  try {
    const streams = turnStreamsFor(asked.length);
    const answered = await Promise.all(
      asked.map((placeholder) =>
        answerPlaceholder(
          rt,
          turn,
          kept.chatId,
          placeholder,
          kept.history,
          current,
          null,
          streams,
        ),
      ),
    );
    if (current()) stampAfter(rt, kept.chatId, answered);
  } catch (error) {
    rt.error("Chat Error:", error);
  } finally {
    if (current()) rt.update({ typing: false, generating: false });
  }
  return true;
}
