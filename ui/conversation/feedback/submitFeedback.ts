/**
 * The feedback form's submission: stored in the cloud and mailed, or queued
 * on the device when the cloud cannot take it now.
 */
import { serverTimestamp } from "../../foundation/cloud/index.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import {
  enqueue,
  newFeedbackId,
  type FormFeedback,
  type QueueDeps,
} from "./feedbackQueue.ts";
import { TimeLimitError, withinTime } from "./timeLimit.ts";

export const FEEDBACK_CATEGORIES = [
  "feedback",
  "bug",
  "feature",
  "quality",
] as const;
export type FeedbackCategory = (typeof FEEDBACK_CATEGORIES)[number];

export const BLANK_MESSAGE = "Please enter your message before sending.";
export const SENT = "Feedback submitted directly to live network!";
export const MAIL_FAILED =
  "Feedback was saved, but the email notification could not be sent.";
export const SAVED_OFFLINE =
  "Saved offline. Feedback will sync when connection returns.";
export const SAVED_LOCALLY = "Saved locally. Thank you for your feedback!";

export const FORM_APP_VERSION = "Release Candidate 12.0";
const MAIL_LIMIT_MS = 20_000;

export interface FeedbackInput {
  readonly category: FeedbackCategory;
  readonly rating: number;
  readonly message: string;
  readonly email: string;
}

export interface SubmitDeps extends QueueDeps {
  /** The cloud answers and its quota is not spent. */
  cloudAvailable(): boolean;
  /** authorizedApiFetch bound to the signed-in account. */
  apiFetch(path: string, init: RequestInit): Promise<Response>;
  /** The contact address used when the form's is left empty (a setting). */
  placeholderEmail: string;
  now?(): Date;
}

export type SubmitOutcome = "blank" | "sent" | "queued";

export function buildFormRecord(
  input: FeedbackInput,
  online: boolean,
  placeholderEmail: string,
  now: Date,
): FormFeedback {
  return {
    category: input.category,
    rating: input.rating,
    message: input.message.trim(),
    email: input.email.trim() || placeholderEmail,
    createdAt: now.toISOString(),
    appVersion: FORM_APP_VERSION,
    isOffline: !online,
  };
}

async function mail(record: FormFeedback, deps: SubmitDeps): Promise<void> {
  try {
    const response = await deps.apiFetch("/api/feedback/email", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(record),
      signal: AbortSignal.timeout(MAIL_LIMIT_MS),
    });
    if (!response.ok) throw new Error(`Server status ${response.status}`);
  } catch (error) {
    console.warn("Feedback email notification failed:", error);
    deps.notify({ kind: "error", id: "feedback-mail", text: MAIL_FAILED });
  }
}

export async function submitFeedback(
  input: FeedbackInput,
  deps: SubmitDeps,
): Promise<SubmitOutcome> {
  if (input.message.trim() === "") {
    deps.notify({ kind: "error", text: BLANK_MESSAGE });
    return "blank";
  }
  const online = deps.online();
  const record = buildFormRecord(
    input,
    online,
    deps.placeholderEmail,
    deps.now?.() ?? new Date(),
  );
  const queueId = newFeedbackId(deps.db);
  if (!online || !deps.cloudAvailable()) {
    enqueue({ ...record, queueId });
    deps.notify({ id: "feedback-submit", text: SAVED_OFFLINE, icon: "📡" });
    return "queued";
  }
  try {
    await withinTime(
      deps.db.setDoc(`feedback/${queueId}`, {
        ...record,
        timestamp: serverTimestamp(),
      }),
      deps.writeLimitMs,
    );
  } catch (error) {
    // Queued under the same id: whichever write lands first, one document.
    console.warn("Feedback could not be stored now; queued:", error);
    enqueue({ ...record, queueId });
    deps.notify(
      error instanceof TimeLimitError
        ? { id: "feedback-submit", text: SAVED_OFFLINE, icon: "📡" }
        : { id: "feedback-submit", text: SAVED_LOCALLY, icon: "📝" },
    );
    return "queued";
  }
  await mail(record, deps);
  deps.notify({ kind: "success", id: "feedback-submit", text: SENT });
  return "sent";
}
