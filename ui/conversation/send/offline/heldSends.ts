/**
 * Turns sent while the service could not be reached, kept on the device per
 * account until their persona requests go out: a reload or a closed window
 * before the connection returns loses nothing. Each request goes out at most
 * once: whoever claims a reply (this page when the connection returns, the
 * next page's resume, another window of the same account) is the only one to
 * send it, and a claim is taken before the request, never after.
 */
import {
  ACCOUNT_KEYS,
  readKey,
  writeKey,
} from "../../../foundation/storage/localKeys.ts";
import type { SafeStorage } from "../../../foundation/storage/safeStorage.ts";
import { PERSONA_KEYS, type PersonaKey } from "../../personas/personaTable.ts";
import type { HistoryTurn } from "../../routing/routingTypes.ts";
import type { ConnectionGate } from "../connectionGate.ts";

export interface HeldReply {
  readonly persona: PersonaKey;
  /** The placeholder the reply fills. */
  readonly messageId: string;
}

export interface HeldTurn {
  readonly chatId: string;
  readonly sendId: string;
  readonly prompt: string;
  readonly userMessageId: string;
  /** The history the personas were to receive with the prompt. */
  readonly history: readonly HistoryTurn[];
  /** The replies whose requests have not gone out yet. */
  readonly replies: readonly HeldReply[];
  /** The send created the conversation (its record, should it need writing again). */
  readonly newChat?: { readonly title: string; readonly isChaos: boolean };
}

/** One turn this page holds while its requests wait for the connection. */
export interface HeldHandle {
  /**
   * Waits for the connection, then claims the reply: true when this page is
   * the one to send it (false after a stop, or when another page took it).
   * A turn no longer `wanted` here (its account left) is not claimed: it
   * stays kept for that account's next resume.
   */
  release(messageId: string, wanted: () => boolean): Promise<boolean>;
}

export interface HeldSends {
  readonly gate: ConnectionGate;
  /** Keeps a turn whose requests must wait; null while online (nothing waits). */
  hold(uid: string, turn: HeldTurn): HeldHandle | null;
  /** The account's kept turns that no request of this page waits for, oldest first. */
  waiting(uid: string): HeldTurn[];
  /** Takes one reply out of a kept turn: true when the caller is the one to send it. */
  claim(uid: string, sendId: string, messageId: string): Promise<boolean>;
  /** Forgets a kept turn whose remaining replies will not be sent. */
  forget(uid: string, sendId: string): Promise<void>;
  /** A stop: the turns this page holds are dropped, kept copies too. */
  dropHeldHere(): void;
}

const LOCK = "glimmet_den_held_sends";

const isText = (value: unknown): value is string => typeof value === "string";
const isReply = (value: unknown): value is HeldReply => {
  const reply = value as Partial<HeldReply> | null;
  return (
    typeof reply === "object" &&
    reply !== null &&
    (PERSONA_KEYS as readonly unknown[]).includes(reply.persona) &&
    isText(reply.messageId)
  );
};
const isHistory = (value: unknown): value is HistoryTurn[] =>
  Array.isArray(value) &&
  value.every(
    (turn: Partial<HistoryTurn> | null) =>
      typeof turn === "object" &&
      turn !== null &&
      (turn.role === "user" || turn.role === "model") &&
      Array.isArray(turn.parts) &&
      turn.parts.every((part) => isText(part?.text)),
  );
const isTurn = (value: unknown): value is HeldTurn => {
  const turn = value as Partial<HeldTurn> | null;
  return (
    typeof turn === "object" &&
    turn !== null &&
    isText(turn.chatId) &&
    isText(turn.sendId) &&
    isText(turn.prompt) &&
    isText(turn.userMessageId) &&
    isHistory(turn.history) &&
    Array.isArray(turn.replies) &&
    turn.replies.every(isReply) &&
    (turn.newChat === undefined ||
      (isText(turn.newChat?.title) &&
        typeof turn.newChat?.isChaos === "boolean"))
  );
};

/**
 * Runs `change` alone across the windows of this device where the browser
 * offers locks; within one page the storage calls never interleave anyway.
 */
function exclusive<T>(change: () => T): Promise<T> {
  const locks = (globalThis.navigator as Navigator | undefined)?.locks;
  if (!locks) return Promise.resolve(change());
  return locks.request(LOCK, () => change());
}

export function createHeldSends(
  gate: ConnectionGate,
  storage: SafeStorage,
): HeldSends {
  const read = (uid: string): HeldTurn[] =>
    readKey(ACCOUNT_KEYS.heldSends(uid), storage).filter(isTurn);
  const write = (uid: string, turns: readonly HeldTurn[]) =>
    writeKey(ACCOUNT_KEYS.heldSends(uid), [...turns], storage);

  /**
   * The turns this page holds. A turn the device could not keep (storage
   * full or blocked) is held in memory only, and its replies are claimed here.
   */
  const here = new Map<
    string,
    { uid: string; kept: boolean; unclaimed: Set<string> }
  >();

  const takeReply = (uid: string, sendId: string, messageId: string) => {
    const turns = read(uid);
    const turn = turns.find((t) => t.sendId === sendId);
    if (!turn?.replies.some((r) => r.messageId === messageId)) return false;
    const replies = turn.replies.filter((r) => r.messageId !== messageId);
    write(
      uid,
      replies.length > 0
        ? turns.map((t) => (t === turn ? { ...t, replies } : t))
        : turns.filter((t) => t !== turn),
    );
    return true;
  };

  const claim = (uid: string, sendId: string, messageId: string) =>
    exclusive(() => {
      const held = here.get(sendId);
      if (held && !held.kept) return held.unclaimed.delete(messageId);
      held?.unclaimed.delete(messageId);
      return takeReply(uid, sendId, messageId);
    });

  const forgetNow = (uid: string, sendId: string) =>
    write(
      uid,
      read(uid).filter((t) => t.sendId !== sendId),
    );

  return {
    gate,
    hold(uid, turn) {
      if (gate.online()) return null;
      write(uid, [...read(uid).filter((t) => t.sendId !== turn.sendId), turn]);
      const kept = read(uid).some((t) => t.sendId === turn.sendId);
      const held = {
        uid,
        kept,
        unclaimed: new Set(turn.replies.map((r) => r.messageId)),
      };
      here.set(turn.sendId, held);
      return {
        async release(messageId, wanted) {
          await gate.whenOnline();
          if (here.get(turn.sendId) !== held) return false;
          if (!wanted()) {
            if (held.kept) here.delete(turn.sendId);
            return false;
          }
          const mine = await claim(uid, turn.sendId, messageId);
          if (held.unclaimed.size === 0) here.delete(turn.sendId);
          return mine;
        },
      };
    },
    waiting: (uid) => read(uid).filter((t) => !here.has(t.sendId)),
    claim,
    forget: (uid, sendId) => exclusive(() => forgetNow(uid, sendId)),
    dropHeldHere() {
      for (const [sendId, held] of here) {
        if (held.kept) void exclusive(() => forgetNow(held.uid, sendId));
      }
      here.clear();
    },
  };
}
