/**
 * Form feedback waiting on the device until the cloud can store it. Each
 * queued record has a stable id that is also its document id, so a record
 * stored twice (a write that ran out of time but landed later) is still one
 * document. One flush runs at a time, and a flush removes exactly the
 * records it stored, never one appended meanwhile.
 */
import {
  serverTimestamp,
  type CloudDatabase,
} from "../../foundation/cloud/index.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import {
  LOCAL_KEYS,
  readKey,
  removeKey,
  writeKey,
} from "../../foundation/storage/localKeys.ts";
import { withinTime } from "./timeLimit.ts";

export interface FormFeedback {
  readonly category: string;
  readonly rating: number;
  readonly message: string;
  readonly email: string;
  readonly createdAt: string;
  readonly appVersion: string;
  readonly isOffline: boolean;
}

export interface QueuedFeedback extends FormFeedback {
  readonly queueId: string;
}

export interface QueueDeps {
  readonly db: Pick<CloudDatabase, "setDoc" | "getDoc" | "newDocumentPath">;
  online(): boolean;
  notify(notice: NoticeInput): void;
  writeLimitMs?: number;
}

export const SYNCED = "Queued feedback synced successfully!";

const isRecord = (item: unknown): item is Record<string, unknown> =>
  typeof item === "object" && item !== null && !Array.isArray(item);

/** A new id fit to be the record's document id. */
export function newFeedbackId(db: QueueDeps["db"]): string {
  return db.newDocumentPath("feedback").split("/").pop()!;
}

/** The queue, every record with its id (records queued without one get one now). */
export function readQueue(db: QueueDeps["db"]): QueuedFeedback[] {
  const items = readKey(LOCAL_KEYS.pendingFeedback).filter(isRecord);
  let assigned = false;
  const queue = items.map((item) => {
    if (typeof item["queueId"] === "string")
      return item as unknown as QueuedFeedback;
    assigned = true;
    return { ...item, queueId: newFeedbackId(db) } as unknown as QueuedFeedback;
  });
  if (assigned) writeKey(LOCAL_KEYS.pendingFeedback, queue);
  return queue;
}

export function enqueue(record: QueuedFeedback): void {
  const queue = readKey(LOCAL_KEYS.pendingFeedback).filter(isRecord);
  if (queue.some((item) => item["queueId"] === record.queueId)) return;
  writeKey(LOCAL_KEYS.pendingFeedback, [...queue, record]);
}

function removeFromQueue(queueId: string): void {
  const rest = readKey(LOCAL_KEYS.pendingFeedback)
    .filter(isRecord)
    .filter((item) => item["queueId"] !== queueId);
  if (rest.length === 0) removeKey(LOCAL_KEYS.pendingFeedback.name);
  else writeKey(LOCAL_KEYS.pendingFeedback, rest);
}

async function storeOne(
  item: QueuedFeedback,
  deps: QueueDeps,
): Promise<boolean> {
  const { queueId, ...record } = item;
  const path = `feedback/${queueId}`;
  try {
    await withinTime(
      deps.db.setDoc(path, {
        ...record,
        isOffline: true,
        syncedAt: serverTimestamp(),
        timestamp: serverTimestamp(),
      }),
      deps.writeLimitMs,
    );
    return true;
  } catch (error) {
    // Stored before (a late write landed): the second write is refused.
    try {
      const existing = await withinTime(
        deps.db.getDoc(path, "server"),
        deps.writeLimitMs,
      );
      if (existing.exists()) return true;
    } catch {
      // Still unreachable: keep it.
    }
    console.warn("[Feedback] Failed to sync pending item:", error);
    return false;
  }
}

/** A flush that left records behind tries again after this long. */
export const RETRY_MS = 15_000;

let running: Promise<void> | null = null;
let retry: ReturnType<typeof setTimeout> | null = null;

async function drain(deps: QueueDeps): Promise<void> {
  if (retry) clearTimeout(retry);
  retry = null;
  if (!deps.online()) return;
  const queue = readQueue(deps.db);
  if (queue.length === 0) return;
  for (const item of queue) {
    if (await storeOne(item, deps)) removeFromQueue(item.queueId);
  }
  if (readKey(LOCAL_KEYS.pendingFeedback).length === 0) {
    removeKey(LOCAL_KEYS.pendingFeedback.name);
    deps.notify({ kind: "success", id: "feedback-sync", text: SYNCED });
  } else if (deps.online()) {
    // The cloud may still be reconnecting after the network came back.
    retry = setTimeout(() => void flushQueue(deps), RETRY_MS);
  }
}

/** Stores the queued records; a call while one runs waits for that one. */
export function flushQueue(deps: QueueDeps): Promise<void> {
  // Cleared once settled, never from inside (a drain that ends at once
  // would clear it before it was set).
  running ??= drain(deps).finally(() => {
    running = null;
  });
  return running;
}
