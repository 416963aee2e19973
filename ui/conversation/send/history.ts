/**
 * The conversation history each persona receives: at most the last ten
 * turns, in Gemini's content shape.
 */
import type { HistoryTurn } from "../routing/routingTypes.ts";
import type { MessageRecord } from "../store/types.ts";

export const HISTORY_TURNS = 10;

export const toTurn = (
  message: Pick<MessageRecord, "role" | "content">,
): HistoryTurn => ({
  role: message.role === "user" ? "user" : "model",
  parts: [{ text: message.content }],
});

const lastTurns = (turns: readonly HistoryTurn[]) =>
  turns.slice(-HISTORY_TURNS);

const answered = (message: MessageRecord) =>
  message.status !== "loading" && message.content !== "";

/** Ghost mode: everything before the send plus the new prompt; nothing filtered. */
export function temporaryHistory(
  before: readonly MessageRecord[],
  userMessage: MessageRecord,
): HistoryTurn[] {
  return lastTurns([...before, userMessage].map(toTurn));
}

/**
 * A stored conversation: the shown messages plus the prompt (unless a user
 * message already says exactly that), without unfinished or empty ones, with
 * roles alternating from a user turn on, so the prompt ends the history and
 * only the first reply of a multi-persona group survives.
 */
export function persistentHistory(
  shown: readonly MessageRecord[],
  prompt: string,
): HistoryTurn[] {
  const entries: Pick<MessageRecord, "role" | "content" | "status">[] = [
    ...shown,
  ];
  if (!shown.some((m) => m.role === "user" && m.content === prompt)) {
    entries.push({ role: "user", content: prompt });
  }
  const kept: HistoryTurn[] = [];
  for (const entry of entries) {
    if (entry.status === "loading" || entry.content === "") continue;
    const turn = toTurn(entry);
    const last = kept[kept.length - 1];
    if (last ? last.role !== turn.role : turn.role === "user") kept.push(turn);
  }
  return lastTurns(kept);
}

/** A retry: the finished messages before the retried one; roles may repeat. */
export function retryHistory(
  list: readonly MessageRecord[],
  retriedIndex: number,
): HistoryTurn[] {
  return lastTurns(list.slice(0, retriedIndex).filter(answered).map(toTurn));
}
