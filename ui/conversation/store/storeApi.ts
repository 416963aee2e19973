/**
 * The operations of the conversation store. One store per window: it follows
 * the signed-in account, keeps the two live subscriptions (conversation list
 * and the open conversation's messages) and the not-yet-confirmed records.
 */
import type { Unsubscribe } from "../../foundation/cloud/index.ts";
import type {
  ChatRecord,
  ConversationStoreState,
  MessageRecord,
  StoreAccount,
} from "./types.ts";

export interface CreateChatOptions {
  /** The title becomes its first 30 characters (no ellipsis); "New Chat" without one. */
  readonly initialPrompt?: string;
  readonly isChaos?: boolean;
}

export interface ConversationStore {
  getState(): ConversationStoreState;
  /** For useSyncExternalStore: called after every state change. */
  subscribe(listener: () => void): Unsubscribe;

  /** The signed-in account (null when signed out). A new user key resets everything. */
  setAccount(account: StoreAccount | null): void;
  /**
   * The database quota ran out elsewhere (the account's profile stream):
   * live updates stop and stay stopped, as after a quota failure of our own.
   */
  quotaExhausted(): void;
  /** Called after every reset caused by an account change (the send pipeline joins). */
  onAccountReset(listener: () => void): Unsubscribe;
  /** Clears the whole local layer of the current account. */
  reset(): void;
  /** Deleting the open conversation sends the workspace back to the home tab. */
  onGoHome(listener: () => void): Unsubscribe;

  /** Follows the next page of the conversation list too (when there is one). */
  showMoreChats(): void;

  /** The conversation is listed and owned by the signed-in account. */
  isOwned(chatId: string): boolean;
  chat(chatId: string): ChatRecord | undefined;

  /** New conversation: shown and made active at once, written in the background. Null without an account. */
  createChat(options?: CreateChatOptions): string | null;
  /**
   * A conversation record the send pipeline writes itself, shown until the
   * list delivers it; its messages are followed once `written` settles.
   */
  addPendingChat(record: ChatRecord, written?: Promise<unknown>): void;
  /** Messages of a send, shown at once until their final form is delivered. */
  addPendingMessages(chatId: string, records: readonly MessageRecord[]): void;
  /** Changes a shown message (and its pending copy) without writing it. */
  patchShownMessage(
    messageId: string,
    fields: Partial<Omit<MessageRecord, "id">>,
  ): void;
  /** Shows every listed message that matches with the given fields (cancel). */
  patchShownMessages(
    test: (message: MessageRecord) => boolean,
    fields: Partial<Omit<MessageRecord, "id">>,
  ): void;
  /**
   * Titles a conversation from a prompt: shown at once, written in the
   * background (the returned promise, which the caller logs).
   */
  autoTitle(chatId: string, prompt: string): Promise<void>;

  openChat(chatId: string): void;
  closeChat(): void;

  startRename(chatId: string): void;
  cancelRename(): void;
  /** True when saved (the editor closes); false keeps the editor open. */
  saveRename(chatId: string, text: string): Promise<boolean>;

  /**
   * Takes a conversation off the list at once and holds its delete until
   * `commitDeletes` (or `undoDelete`). True when the conversation is held.
   */
  deleteChat(chatId: string): boolean;
  /** Puts a held conversation back (and reopens it when it was open). */
  undoDelete(chatId: string): void;
  /** Sends the held deletes: of one conversation, or all of them. */
  commitDeletes(chatId?: string): void;
  enterSelectionMode(): void;
  leaveSelectionMode(): void;
  toggleSelected(chatId: string): void;
  selectAll(): void;
  deselectAll(): void;
  deleteSelected(): Promise<void>;
  deleteAll(): Promise<void>;
  /**
   * Account-level deletion: every conversation of the account and its
   * messages. The answer lists the conversations that could not be deleted.
   */
  purgeAccountConversations(uid: string): Promise<string[]>;

  /** Ends the subscriptions (the window goes away, tests). */
  dispose(): void;
}
