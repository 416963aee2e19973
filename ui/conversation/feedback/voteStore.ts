/**
 * Reply votes: kept on the device (vote and reason per message id) and, when
 * the cloud is reachable, stored as `feedback` records whose ids are kept in
 * memory so a later reason lands on the right record.
 */
import type { CloudDatabase } from "../../foundation/cloud/index.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import {
  LOCAL_KEYS,
  readKey,
  writeKey,
} from "../../foundation/storage/localKeys.ts";
import { withinTime } from "./timeLimit.ts";

export type VoteChoice = "good" | "bad";

export const BAD_REASONS = [
  "Wrong",
  "Slow",
  "Hallucinated",
  "Didn't follow prompt",
  "Too long",
  "Too short",
  "Personality broke",
  "Other",
] as const;

/** The reply a vote is about. */
export interface VotedReply {
  readonly id: string;
  readonly persona?: string | undefined;
  readonly content: string;
}

/** Where the reply was shown. */
export interface VoteContext {
  /** The open conversation, or null (temporary mode, none open). */
  readonly chatId: string | null;
  /** The nearest prompt before the reply, or null. */
  readonly prompt: string | null;
}

export interface VoteDeps {
  readonly db: Pick<CloudDatabase, "addDoc" | "updateDoc" | "getDocs">;
  /** The cloud answers, its quota is not spent, and the device has a network. */
  reachable(): boolean;
  email(): string | null;
  notify(notice: NoticeInput): void;
  now?(): Date;
  writeLimitMs?: number;
}

export interface VoteStore {
  voteOf(messageId: string): VoteChoice | null;
  reasonOf(messageId: string): string | null;
  vote(
    reply: VotedReply,
    choice: VoteChoice,
    context: VoteContext,
  ): Promise<void>;
  reason(
    reply: VotedReply,
    reason: string,
    context: VoteContext,
  ): Promise<void>;
  subscribe(listener: () => void): () => void;
  /** Changes with every vote or reason (for React's external-store hook). */
  version(): number;
}

const OFFLINE_VOTE =
  "[Feedback] Offline or Firestore unreachable. Logging feedback locally only.";

const asChoices = (map: Record<string, unknown>) =>
  Object.fromEntries(
    Object.entries(map).filter(
      (entry): entry is [string, VoteChoice] =>
        entry[1] === "good" || entry[1] === "bad",
    ),
  );
const asTexts = (map: Record<string, unknown>) =>
  Object.fromEntries(
    Object.entries(map).filter(
      (entry): entry is [string, string] => typeof entry[1] === "string",
    ),
  );

export function createVoteStore(deps: VoteDeps): VoteStore {
  const votes: Record<string, VoteChoice> = asChoices(
    readKey(LOCAL_KEYS.votedMessages),
  );
  const reasons: Record<string, string> = asTexts(
    readKey(LOCAL_KEYS.votedReasons),
  );
  const recordIds = new Map<string, string>();
  const listeners = new Set<() => void>();
  let version = 0;
  const changed = () => {
    version += 1;
    listeners.forEach((listener) => listener());
  };
  const now = () => deps.now?.() ?? new Date();
  const limit = <T>(work: Promise<T>) => withinTime(work, deps.writeLimitMs);

  return {
    voteOf: (id) => votes[id] ?? null,
    reasonOf: (id) => reasons[id] ?? null,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    version: () => version,

    async vote(reply, choice, context) {
      if (votes[reply.id]) return;
      deps.notify(
        choice === "bad"
          ? {
              id: `feedback-toast-${reply.id}`,
              text: "Feedback received! Tell us why below... ❤️",
              durationMs: 4_000,
            }
          : {
              id: `feedback-toast-${reply.id}`,
              text: "Thanks for the feedback! ❤️",
              durationMs: 3_000,
            },
      );
      votes[reply.id] = choice;
      writeKey(LOCAL_KEYS.votedMessages, { ...votes });
      changed();
      if (!deps.reachable()) {
        console.log(OFFLINE_VOTE);
        recordIds.set(reply.id, `local_${reply.id}`);
        return;
      }
      try {
        const path = await limit(
          deps.db.addDoc("feedback", {
            userEmail: deps.email() ?? "anonymous",
            persona: reply.persona ?? "unknown",
            feedbackType: choice,
            aiResponse: reply.content,
            userPrompt: context.prompt,
            chatId: context.chatId ?? "temporary",
            timestamp: now().toISOString(),
            appVersion: "0.0.0",
          }),
        );
        recordIds.set(reply.id, String(path).split("/").pop()!);
      } catch (error) {
        // A write that ran out of time stays in the cloud client's queue.
        console.warn(
          "Failed to store feedback in cloud (logged locally):",
          error,
        );
        recordIds.set(reply.id, `local_${reply.id}`);
      }
    },

    async reason(reply, reason, context) {
      reasons[reply.id] = reason;
      writeKey(LOCAL_KEYS.votedReasons, { ...reasons });
      changed();
      deps.notify({
        id: `feedback-reason-${reply.id}`,
        text: `Reason saved: "${reason}". Thank you! ❤️`,
        durationMs: 3_000,
      });
      const recordId = recordIds.get(reply.id);
      if (recordId && !recordId.startsWith("local_")) {
        if (!deps.reachable()) {
          console.log(
            "[Feedback] Offline or Firestore unreachable. Skipping feedback reason update.",
          );
          return;
        }
        try {
          await limit(deps.db.updateDoc(`feedback/${recordId}`, { reason }));
        } catch (error) {
          console.warn("Failed to update feedback reason:", error);
        }
        return;
      }
      if (!deps.reachable()) {
        console.log(
          "[Feedback] Offline or Firestore unreachable. Skipping feedback reason query and update.",
        );
        return;
      }
      try {
        const found = await limit(
          deps.db.getDocs({
            collection: "feedback",
            where: [
              { field: "chatId", value: context.chatId ?? "temporary" },
              { field: "persona", value: reply.persona ?? "unknown" },
              { field: "feedbackType", value: "bad" },
            ],
            orderBy: { field: "timestamp", direction: "desc" },
            limit: 1,
          }),
        );
        const record = found.docs[0];
        if (record)
          await limit(deps.db.updateDoc(`feedback/${record.id}`, { reason }));
      } catch (error) {
        console.warn("Failed to find and update feedback reason:", error);
      }
    },
  };
}
