/**
 * The send pipeline's workspace state and operations: sending a prompt,
 * retrying one reply, cancelling, New Chat and the Ghost (temporary) mode.
 */
import type { LiveReplies } from "./liveReplies.ts";
import type { Unsubscribe } from "../../foundation/cloud/index.ts";
import type { PersonaKey } from "../personas/personaTable.ts";
import type { AttachmentType, MessageRecord } from "../store/types.ts";

/** The file waiting in the composer (prepared by the attachment processing). */
export interface PendingAttachment {
  readonly file?: Blob;
  readonly type: AttachmentType;
  /** Image: a data or object address; audio/document: an object address. */
  readonly previewUrl?: string;
  readonly name?: string;
  readonly size?: number;
  readonly transcript?: string;
  readonly extractedText?: string;
  /** Still being read or transcribed: sending waits. */
  readonly processing?: boolean;
}

export interface SendState {
  readonly composerText: string;
  readonly pendingAttachment: PendingAttachment | null;
  /** A send or retry runs: the composer is disabled, send becomes stop. */
  readonly typing: boolean;
  /** Replies are being produced. */
  readonly generating: boolean;
  /** New Chat is typing its initial prompt into the composer. */
  readonly autoTyping: boolean;
  /** Ghost mode: nothing reaches the store. */
  readonly temporaryMode: boolean;
  readonly temporaryMessages: readonly MessageRecord[];
  readonly chaosMode: boolean;
}

export interface SendPipeline {
  getState(): SendState;
  /** The text of replies still being written, for their cards. */
  readonly liveReplies: LiveReplies;
  subscribe(listener: () => void): Unsubscribe;

  setComposerText(text: string): void;
  setPendingAttachment(attachment: PendingAttachment | null): void;

  handleSend(
    manualInput?: string,
    manualChatId?: string | null,
    forcedSingle?: boolean,
    forcedPersona?: PersonaKey,
    skipCard?: boolean,
  ): Promise<void>;
  handleRetry(messageId: string, persona: PersonaKey): Promise<void>;
  cancel(): void;
  createNewChat(
    initialPrompt?: string,
    chaos?: boolean,
    targetPersona?: PersonaKey,
  ): Promise<void>;

  /** A sidebar row was chosen: open it, leave Ghost mode. */
  openChat(chatId: string): void;
  setTemporaryMode(on: boolean): void;
  /** Alt+H: close the conversation, leave Ghost mode. */
  leaveConversation(): void;
  /** Alt+C: the chaos tab, no conversation, Ghost and chaos mode off. */
  openChaosTab(): void;
  /** The mobile back button: Home, no conversation, Ghost and chaos mode off. */
  goHome(): void;

  /** The list the view draws: the Ghost list in Ghost mode, else the open conversation's. */
  displayedMessages(): readonly MessageRecord[];
  /** The current send generation (advanced by every send, retry, cancel and account change). */
  generation(): number;
  dispose(): void;
}
