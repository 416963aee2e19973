/**
 * The conversation and message records, as stored under `chats/{chatId}` and
 * `chats/{chatId}/messages/{messageId}`, and the state of the conversation
 * store that the workspace shows. Every other module takes these types from
 * here.
 */
import type { PersonaKey } from "../personas/personaTable.ts";

/**
 * A point in time as a record carries it: the database's time stamp
 * (`seconds` and `nanoseconds`), or the device clock for records made in this
 * window and not yet confirmed. See `toMillis` for how these are compared.
 */
export type RecordTime =
  | { readonly seconds: number; readonly nanoseconds?: number }
  | Date
  | number
  | string;

/** The content of the AI message of a card turn: the card is drawn from its prompt. */
export const SMART_CARD_CONTENT = "[SMART_CARD]";

/** `chats/{chatId}`, with the document id added. */
export interface ChatRecord {
  readonly id: string;
  readonly userId: string;
  readonly isChaos: boolean;
  /** "New Chat" until the first prompt titles it; empty shows "Untitled Chat". */
  readonly title: string;
  readonly createdAt?: RecordTime;
  readonly updatedAt?: RecordTime;
}

export type AttachmentType = "image" | "audio" | "document";

/** The file sent with a prompt. Fields without a value are left out. */
export interface AttachmentRecord {
  readonly type: AttachmentType;
  readonly name?: string;
  readonly size?: number;
  /** Image: the whole image as a data address; audio/document: a window-local object address. */
  readonly previewUrl?: string;
  readonly transcript?: string;
  readonly extractedText?: string;
}

/** Only on the maps-permission answer. */
export interface PermissionErrorInfo {
  readonly type: "permission";
  readonly message: "Permission Required";
  readonly advice: "please enable Use Google Maps data to access the maps";
}

/** On a reply that broke off midway: why (the text that arrived is its content). */
export interface StreamErrorInfo {
  readonly type: "stream";
  readonly message: string;
}

export type MessageRole = "user" | "ai";
export type MessageStatus = "loading" | "done";

/** `chats/{chatId}/messages/{messageId}`, with the document id added. */
export interface MessageRecord {
  readonly id: string;
  readonly role: MessageRole;
  readonly content: string;
  readonly timestamp?: RecordTime;
  /** AI messages only. */
  readonly persona?: PersonaKey;
  /** AI messages only. */
  readonly status?: MessageStatus;
  /** The send id ("GD-" and four digits) of the turn. */
  readonly requestId?: string;
  /** User messages only. */
  readonly attachment?: AttachmentRecord;
  /** AI messages of the maps-permission answer, and replies that broke off
   * (null once a retry answered whole). */
  readonly errorInfo?: PermissionErrorInfo | StreamErrorInfo | null;
}

/** The account the store works for: id and anonymity make its key. */
export interface StoreAccount {
  readonly uid: string;
  readonly isAnonymous: boolean;
  readonly email?: string | null;
}

/** What the workspace shows from the store. Replaced whole on every change. */
export interface ConversationStoreState {
  readonly account: StoreAccount | null;
  /**
   * The account's conversations (pending ones included), newest first: the
   * pages delivered so far (`showMoreChats` asks for the next).
   */
  readonly chats: readonly ChatRecord[];
  /** The last page was full: older conversations may follow. */
  readonly moreChats: boolean;
  readonly activeChatId: string | null;
  /** The active conversation's messages (pending ones included), oldest first. */
  readonly messages: readonly MessageRecord[];
  /** A subscription failed on the exhausted database quota; set until reload. */
  readonly quotaExceeded: boolean;
  /** A delete-selected or delete-all run is in progress. */
  readonly deleting: boolean;
  /** The conversation whose title is being edited in the sidebar, if any. */
  readonly renamingChatId: string | null;
  /** Sidebar and dialog selection for "Delete Selected". */
  readonly selectionMode: boolean;
  readonly selectedChatIds: readonly string[];
}

/** Conversations per page of the list. */
export const CHAT_PAGE_SIZE = 50;

export const NEW_CHAT_TITLE = "New Chat";
export const UNTITLED_CHAT_TITLE = "Untitled Chat";
export const QUOTA_BADGE = "Quota Exceeded";
export const QUOTA_BADGE_TOOLTIP =
  "Database quota exceeded. Real-time syncing is paused.";
export const CHAT_UNAVAILABLE =
  "That chat is not available for the current account.";

/** The title a sidebar row shows. */
export const shownTitle = (chat: Pick<ChatRecord, "title">): string =>
  chat.title.trim() === "" ? UNTITLED_CHAT_TITLE : chat.title;
