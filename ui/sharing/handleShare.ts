/**
 * Publishing the open conversation: a public copy under a new UUID, then the
 * link to the platform's share facility. The link is handed out only after
 * the service has confirmed the write.
 */
import type { CloudDatabase } from "../foundation/cloud/index.ts";
import type { NoticeInput } from "../foundation/notices/notices.ts";
import {
  MAX_SHARE_BYTES,
  shareBytes,
  shareDocument,
  shareLink,
  shareMessageText,
  type ShareSource,
} from "./shareRecord.ts";

export type ShareStage = "preflight" | "firestore-write" | "native-share";

export const CHAT_UNAVAILABLE =
  "That chat is not available for the current account.";
export const NOTHING_TO_SHARE = "There's nothing in this Box to share yet!";
export const LINK_COPIED = "Public Box link copied! 📋";
export const SHARE_FAILED = "Couldn't create the public Box.";
export const SHARE_OFFLINE =
  "You're offline. Reconnect to publish this Box; nothing was shared.";
export const SHARE_TOO_LARGE =
  "This Box is too large to publish (over 1 MB of text).";
export const SHARE_UNCONFIRMED =
  "The service did not confirm the public Box in time; no link was made.";
export const PUBLISHING = "Publishing your Box...";

/** How long a share waits for the service before it gives up. */
export const CONFIRM_TIMEOUT_MS = 20_000;

/** A failure whose message is meant for the person, not only the log. */
export class ShareError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = "ShareError";
  }
}

export interface OpenConversation extends ShareSource {
  /** The stored conversation shown, or null (Ghost mode or none). */
  readonly chatId: string | null;
  /** The stored conversation is listed and belongs to the signed-in account. */
  readonly owned: boolean;
}

export interface ShareSheet {
  share(options: {
    title: string;
    text: string;
    url: string;
    dialogTitle: string;
  }): Promise<unknown>;
}

export interface BoxShareTargets {
  readonly sheet?: ShareSheet | undefined;
  readonly systemShare?:
    | ((data: { title: string; text: string; url: string }) => Promise<void>)
    | undefined;
  readonly copy: (text: string) => Promise<void>;
}

export interface ShareDeps {
  readonly db: Pick<CloudDatabase, "batch">;
  readonly user: () => { uid: string; isAnonymous: boolean } | null;
  readonly administrator: () => boolean;
  /** The cloud service answered the last reachability probe. */
  readonly online: () => boolean;
  readonly conversation: () => OpenConversation;
  readonly closeChat: () => void;
  /** Hosted API origin on the desktop host and mobile shell, else the page's. */
  readonly linkBase: () => string;
  readonly targets: () => BoxShareTargets;
  readonly notify: (notice: NoticeInput) => void;
  readonly dismiss: (id: string) => void;
  readonly newId: () => string;
  readonly timeoutMs?: number;
}

const isCancel = (error: unknown): boolean => {
  const { name, message } = error as { name?: unknown; message?: unknown };
  return (
    name === "AbortError" ||
    String(message ?? "")
      .toLowerCase()
      .includes("cancel")
  );
};

function withTimeout<T>(work: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new ShareError("deadline-exceeded", SHARE_UNCONFIRMED)),
      ms,
    );
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

/** `handleShare` over its dependencies; resolves with the link when one was made. */
export function createShareHandler(deps: ShareDeps) {
  return async function handleShare(): Promise<string | null> {
    let stage: ShareStage = "preflight";
    const user = deps.user();
    try {
      const open = deps.conversation();
      if (!open.temporary && open.chatId === null) return null;
      if (!open.temporary && !open.owned) {
        deps.closeChat();
        deps.notify({ kind: "error", text: CHAT_UNAVAILABLE });
        return null;
      }
      if (open.messages.length === 0) {
        deps.notify({ text: NOTHING_TO_SHARE });
        return null;
      }
      if (!user) throw new ShareError("unauthenticated", SHARE_FAILED);
      if (shareBytes(open) > MAX_SHARE_BYTES)
        throw new ShareError("invalid-argument", SHARE_TOO_LARGE);

      stage = "firestore-write";
      // A queued write would wait for the connection; the link must not.
      if (!deps.online()) throw new ShareError("unavailable", SHARE_OFFLINE);
      const id = deps.newId();
      deps.notify({ text: PUBLISHING, id: "share-progress", icon: "⏳" });
      try {
        // The pointer under the account lets account removal find the share.
        const batch = deps.db
          .batch()
          .set(`publicShares/${id}`, shareDocument(open))
          .set(`users/${user.uid}/shares/${id}`, { shareId: id });
        await withTimeout(batch.commit(), deps.timeoutMs ?? CONFIRM_TIMEOUT_MS);
      } finally {
        deps.dismiss("share-progress");
      }

      stage = "native-share";
      const link = shareLink(deps.linkBase(), id);
      const text = shareMessageText(link);
      const title = shareDocument(open)["title"] as string;
      const targets = deps.targets();
      if (targets.sheet) {
        await targets.sheet.share({
          title,
          text,
          url: link,
          dialogTitle: "Share your Box",
        });
        return link;
      }
      if (targets.systemShare) {
        try {
          await targets.systemShare({ title, text, url: link });
          return link;
        } catch (error) {
          if (isCancel(error)) throw error;
          // The browser refused its sheet (no user gesture left): copy instead.
        }
      }
      await targets.copy(link);
      deps.notify({ kind: "success", text: LINK_COPIED });
      return link;
    } catch (error) {
      reportShareFailure(deps, stage, user, error);
      return null;
    }
  };
}

function reportShareFailure(
  deps: ShareDeps,
  stage: ShareStage,
  user: { uid: string; isAnonymous: boolean } | null,
  error: unknown,
): void {
  const { code, name, message } = (error ?? {}) as {
    code?: unknown;
    name?: unknown;
    message?: unknown;
  };
  const shownCode = String(code ?? name ?? "unknown");
  const text = String(message ?? error);
  console.error("[TEMP SHARE DEBUG] handleShare failure:", {
    stage,
    code: shownCode,
    message: text,
    authUid: user?.uid ?? null,
    authIsAnonymous: user?.isAnonymous ?? false,
  });
  if (deps.administrator()) {
    deps.notify({
      kind: "error",
      id: "temp-share-error-toast",
      durationMs: 12_000,
      text: `Share error — stage:${stage} code:${shownCode} message:${text} uid:${user?.uid ?? "none"} anonymous:${user?.isAnonymous === true}`,
    });
  }
  if (isCancel(error)) return;
  console.error("Failed to share Box:", error);
  deps.notify({
    kind: "error",
    text:
      error instanceof ShareError && error.message !== SHARE_FAILED
        ? `${SHARE_FAILED} ${error.message}`
        : SHARE_FAILED,
  });
}
