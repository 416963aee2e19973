/**
 * A stored turn: the user message and one placeholder per asked persona are
 * shown at once and written in the background; each persona's reply fills
 * its placeholder as it arrives; the conversation's `updatedAt` moves when
 * all have arrived.
 */
import { serverTimestamp } from "../../foundation/cloud/index.ts";
import {
  chatPath,
  isUntitled,
  messagePath,
  messagesPath,
  newMessageId,
  storedForm,
} from "../store/records.ts";
import { turnStreamsFor, type TurnStreams } from "../routing/turnStreams.ts";
import type { MessageRecord } from "../store/types.ts";
import {
  askPersona,
  brokenReplyInfo,
  noteBridgeRouting,
} from "./askPersona.ts";
import { persistentHistory } from "./history.ts";
import type { HeldHandle } from "./offline/heldSends.ts";
import { reported, type Runtime } from "./runtime.ts";
import { createChatForSend, targetChat, type Turn } from "./turn.ts";

export const criticalFailureText = (message: string) =>
  `Critical Link Failure: Persona session terminated unexpectedly. (${message || "Unknown Error"})`;

export async function runPersistentTurn(
  rt: Runtime,
  turn: Turn,
): Promise<void> {
  const { db, store } = rt.deps;
  const current = () => rt.guard.isCurrent(turn.generation);
  const shownAtStart = store.getState().messages;
  let chatId = targetChat(rt, turn.manualChatId);
  let newChat: { title: string; isChaos: boolean } | undefined;
  try {
    if (chatId && isUntitled(store.chat(chatId)?.title)) {
      const step = "Firestore update chat title persistent mode";
      rt.stepStart("13", step);
      store.autoTitle(chatId, turn.prompt).then(
        () => rt.stepEnd("13", step),
        (error: unknown) => rt.stepFailed("13", step, error),
      );
    }
    if (!chatId) {
      const step = "Firestore create chat persistent mode";
      rt.stepStart("12", step);
      const created = createChatForSend(rt, turn.prompt);
      if (!created) return;
      chatId = created.chat.id;
      newChat = { title: created.chat.title, isChaos: created.chat.isChaos };
      created.write.then(
        () => rt.stepEnd("12", step),
        (error: unknown) => rt.stepFailed("12", step, error),
      );
    }
    const target = chatId;

    const ms = rt.now();
    const at = new Date(ms);
    const newId = () => newMessageId(db, target);
    const user: MessageRecord = {
      id: newId(),
      role: "user",
      content: turn.prompt,
      timestamp: at,
      requestId: turn.sendId,
      ...(turn.attachment ? { attachment: turn.attachment } : {}),
    };
    const placeholders = turn.personas.map((persona): MessageRecord => ({
      id: newId(),
      role: "ai",
      persona,
      content: "",
      timestamp: at,
      status: "loading",
      requestId: turn.sendId,
    }));
    store.addPendingMessages(target, [user, ...placeholders]);

    const userStep = "Firestore write user message persistent mode";
    rt.stepStart("14", userStep);
    db.setDoc(messagePath(target, user.id), {
      ...storedForm(user),
      timestamp: serverTimestamp(),
    }).then(
      () => rt.stepEnd("14", userStep),
      (error: unknown) => rt.stepFailed("14", userStep, error),
    );
    const placeholderStep = "Firestore write AI placeholder messages";
    rt.stepStart("15", placeholderStep);
    Promise.all(
      placeholders.map((placeholder) =>
        db.setDoc(messagePath(target, placeholder.id), {
          ...storedForm(placeholder),
          content: "",
          timestamp: serverTimestamp(),
        }),
      ),
    ).then(
      () => rt.stepEnd("15", placeholderStep),
      (error: unknown) => rt.stepFailed("15", placeholderStep, error),
    );

    if (!current()) return;
    const history = persistentHistory(shownAtStart, turn.prompt);
    // Offline, the turn is kept on the device until its requests go out.
    const uid = rt.uid();
    const held = uid
      ? (rt.deps.held?.hold(uid, {
          chatId: target,
          sendId: turn.sendId,
          prompt: turn.prompt,
          userMessageId: user.id,
          history,
          replies: placeholders.map((p) => ({
            persona: p.persona!,
            messageId: p.id,
          })),
          ...(newChat ? { newChat } : {}),
        }) ?? null)
      : null;

    const allStep = "Promise.all generate and update responses";
    rt.stepStart("16", allStep);
    const streams = turnStreamsFor(placeholders.length);
    const answered = await Promise.all(
      placeholders.map((placeholder) =>
        answerPlaceholder(
          rt,
          turn,
          target,
          placeholder,
          history,
          current,
          held,
          streams,
        ),
      ),
    );
    rt.stepEnd("16", allStep);

    if (!current()) return;
    stampAfter(rt, target, answered);
  } catch (error) {
    rt.error("Chat Error:", error);
    reported(() =>
      rt.report(error, "write", chatId ? `${messagesPath(chatId)}` : "chats"),
    );
  }
}

/**
 * The conversation's time stamp, written once the replies' own writes have
 * committed. The turn is done for the person as soon as its replies show:
 * the writes commit whenever the service takes them (offline, later).
 */
export function stampAfter(
  rt: Runtime,
  chatId: string,
  answered: readonly AnsweredPlaceholder[],
): void {
  const step = "Firestore update chat timestamp";
  void Promise.all(answered.map((a) => a.stored)).then(() => {
    rt.stepStart("17", step);
    return rt.deps.db
      .updateDoc(chatPath(chatId), { updatedAt: serverTimestamp() })
      .then(
        () => rt.stepEnd("17", step),
        (error: unknown) => rt.stepFailed("17", step, error),
      );
  });
}

/** A placeholder once its reply (or failure) shows, with the write that stores it. */
export interface AnsweredPlaceholder {
  readonly stored: Promise<void>;
}

/** A background write of the pipeline: only its failure is logged. */
function written(
  rt: Runtime,
  stepNumber: string,
  step: string,
  write: Promise<void>,
): AnsweredPlaceholder {
  rt.stepStart(stepNumber, step);
  return {
    stored: write.then(
      () => rt.stepEnd(stepNumber, step),
      (error: unknown) => rt.stepFailed(stepNumber, step, error),
    ),
  };
}

/**
 * Asks one persona and shows its reply in the placeholder; resolves then,
 * with the reply's write. A turn held for the connection sends only once
 * its reply is claimed for this page.
 */
export async function answerPlaceholder(
  rt: Runtime,
  turn: Turn,
  chatId: string,
  placeholder: MessageRecord,
  history: Parameters<typeof askPersona>[1]["history"],
  current: () => boolean,
  held: HeldHandle | null = null,
  streams: TurnStreams | null = null,
): Promise<AnsweredPlaceholder> {
  const { db, store } = rt.deps;
  const persona = placeholder.persona!;
  const path = messagePath(chatId, placeholder.id);
  const nothing = { stored: Promise.resolve() };
  if (held && !(await held.release(placeholder.id, current))) {
    streams?.seat().pass();
    return nothing;
  }
  let answer: Awaited<ReturnType<typeof askPersona>>;
  try {
    answer = await askPersona(rt, {
      messageId: placeholder.id,
      current,
      persona,
      prompt: turn.prompt,
      history,
      sendId: turn.sendId,
      media: turn.media,
      script: turn.script,
      streams,
    });
  } catch (error) {
    rt.error(`Persona ${persona} failed:`, error);
    rt.live.clear(placeholder.id);
    if (!current()) return nothing;
    return written(
      rt,
      "16.2",
      `Update message ${placeholder.id} error (${persona})`,
      db.updateDoc(path, {
        content: criticalFailureText(
          error instanceof Error ? error.message : "",
        ),
        status: "done",
        requestId: turn.sendId,
      }),
    );
  }
  const reply = answer.text;
  if (!current()) return nothing;
  noteBridgeRouting(rt, persona, reply);
  const fields = {
    content: reply,
    status: "done",
    requestId: turn.sendId,
    ...(answer.broken !== null
      ? { errorInfo: brokenReplyInfo(answer.broken) }
      : {}),
  } as const;
  // The reply is stored once, whole; its streamed text gives way to it.
  store.patchShownMessage(placeholder.id, fields);
  rt.live.clear(placeholder.id);
  rt.seams.replyStored({ ...placeholder, ...fields });
  return written(
    rt,
    "16.1",
    `Update message ${placeholder.id} success (${persona})`,
    db.updateDoc(path, fields),
  );
}
