/**
 * How delivered records and the window's not-yet-confirmed ones make the
 * lists the workspace shows.
 */
import { toMillis } from "./time.ts";
import type { ChatRecord, MessageRecord } from "./types.ts";

/** Newest first; equal times keep their order (delivered before pending). */
export function sortChats(chats: readonly ChatRecord[]): ChatRecord[] {
  return [...chats].sort(
    (a, b) => toMillis(b.updatedAt) - toMillis(a.updatedAt),
  );
}

// Stored times count whole seconds while a pending record's device time has
// milliseconds, so both are compared by the second: otherwise a reply
// confirmed before its prompt could sort above it and join the turn before.
const secondOf = (message: MessageRecord) =>
  Math.floor(toMillis(message.timestamp) / 1000);

/**
 * Oldest first, by the second; within a second the order is kept, except
 * that a reply never stands before its own prompt (same send id): it moves
 * to just after it. (A pairwise comparison cannot say this consistently when
 * two turns share a second.)
 */
export function sortMessages(
  messages: readonly MessageRecord[],
): MessageRecord[] {
  const ordered = [...messages].sort((a, b) => secondOf(a) - secondOf(b));
  const prompts = new Set(
    ordered.flatMap((m) =>
      m.role === "user" && m.requestId !== undefined ? [m.requestId] : [],
    ),
  );
  const placed = new Set<string>();
  const early = new Map<string, MessageRecord[]>();
  const out: MessageRecord[] = [];
  for (const message of ordered) {
    const turn = message.requestId;
    if (message.role === "user") {
      out.push(message);
      if (turn === undefined) continue;
      placed.add(turn);
      out.push(...(early.get(turn) ?? []));
      early.delete(turn);
    } else if (turn !== undefined && prompts.has(turn) && !placed.has(turn)) {
      early.set(turn, [...(early.get(turn) ?? []), message]);
    } else {
      out.push(message);
    }
  }
  return out;
}

export interface ChatListMerge {
  readonly chats: ChatRecord[];
  /** Pending conversations the delivery did not contain yet. */
  readonly pending: ChatRecord[];
}

/** A delivery of the conversation list: delivered ones end their pending copies. */
export function mergeChatList(
  delivered: readonly ChatRecord[],
  pending: readonly ChatRecord[],
): ChatListMerge {
  const ids = new Set(delivered.map((chat) => chat.id));
  const stillPending = pending.filter((chat) => !ids.has(chat.id));
  return {
    chats: sortChats([...delivered, ...stillPending]),
    pending: stillPending,
  };
}

/**
 * Record data equal field by field, times and nested maps included. A
 * delivery rebuilds every record; keeping the shown copy of an unchanged one
 * lets the view redraw only the turns that changed.
 */
function sameData(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || !a || !b) return false;
  if (Object.getPrototypeOf(a) !== Object.getPrototypeOf(b)) return false;
  if (a instanceof Date) return a.getTime() === (b as Date).getTime();
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  return (
    keys.length === Object.keys(right).length &&
    keys.every(
      (key) => Object.hasOwn(right, key) && sameData(left[key], right[key]),
    )
  );
}

const isFinished = (message: MessageRecord) =>
  message.status === "done" && message.content.trim() !== "";
const isBarePlaceholder = (message: MessageRecord) =>
  message.status === "loading" && message.content.trim() === "";

export interface MessageMerge {
  readonly messages: MessageRecord[];
  /** Ids of pending messages whose final form has now been delivered. */
  readonly confirmed: string[];
}

/**
 * A delivery of the open conversation's messages. A reply already shown as
 * finished never flips back to a delivered bare placeholder; pending
 * messages of this conversation that were not delivered are added. A
 * delivered record equal to the shown one keeps the shown object.
 */
export function mergeMessages(
  delivered: readonly MessageRecord[],
  shown: readonly MessageRecord[],
  pending: readonly MessageRecord[],
): MessageMerge {
  const shownById = new Map(shown.map((message) => [message.id, message]));
  const merged = delivered.map((message) => {
    const before = shownById.get(message.id);
    if (!before) return message;
    return (isBarePlaceholder(message) && isFinished(before)) ||
      sameData(before, message)
      ? before
      : message;
  });
  const deliveredIds = new Set(delivered.map((message) => message.id));
  const missing = pending.filter((message) => !deliveredIds.has(message.id));
  const confirmed = delivered
    .filter(
      (message) => message.status === "done" || message.content.trim() !== "",
    )
    .map((message) => message.id);
  return { messages: sortMessages([...merged, ...missing]), confirmed };
}

/** A subscription failure caused by the exhausted database quota. */
export function isQuotaError(error: unknown): boolean {
  const code = (error as { code?: unknown } | null)?.code;
  const textOf = error instanceof Error ? error.message : String(error ?? "");
  return (
    code === "resource-exhausted" ||
    textOf.includes("quota") ||
    textOf.includes("resource-exhausted")
  );
}
