/**
 * The window's conversation store: the signed-in account's conversation
 * list and the open conversation's messages, each kept live by a database
 * subscription and overlaid with the records this window wrote but the
 * database has not delivered yet. Every callback first checks that the
 * account it started for is still signed in.
 */
import {
  serverTimestamp,
  type CloudDatabase,
  type Unsubscribe,
} from "../../foundation/cloud/index.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import {
  ACCOUNT_KEYS,
  LEGACY_KEYS,
  readKey,
  readStored,
  removeKey,
  writeKey,
} from "../../foundation/storage/localKeys.ts";
import {
  safeStorage,
  type SafeStorage,
} from "../../foundation/storage/safeStorage.ts";
import {
  deleteConversations,
  deletionNotice,
  purgeConversations,
} from "./deletion.ts";
import type { ReportFirestoreError } from "./firestoreReport.ts";
import {
  isQuotaError,
  mergeChatList,
  mergeMessages,
  sortChats,
  sortMessages,
} from "./merge.ts";
import {
  chatFromDocument,
  chatPath,
  messageFromDocument,
  messagesPath,
  newChatTitle,
  promptTitle,
} from "./records.ts";
import type { ConversationStore, CreateChatOptions } from "./storeApi.ts";
import {
  CHAT_PAGE_SIZE,
  CHAT_UNAVAILABLE,
  shownTitle,
  type ChatRecord,
  type ConversationStoreState,
  type MessageRecord,
  type StoreAccount,
} from "./types.ts";

export interface ConversationStoreDeps {
  readonly db: CloudDatabase;
  readonly notify: (notice: NoticeInput) => void;
  readonly reportFirestoreError: ReportFirestoreError;
  readonly storage?: SafeStorage;
  readonly now?: () => number;
  readonly log?: (line: string, ...details: unknown[]) => void;
  /** Conversations per page of the list (CHAT_PAGE_SIZE). */
  readonly pageSize?: number;
}

/** The account-less key of earlier versions, removed at every sign-in. */
export const LEGACY_ACTIVE_CHAT_KEY: (typeof LEGACY_KEYS)[number] =
  "glimmet_den_active_chat";

const EMPTY_STATE: ConversationStoreState = {
  account: null,
  chats: [],
  moreChats: false,
  activeChatId: null,
  messages: [],
  quotaExceeded: false,
  deleting: false,
  renamingChatId: null,
  selectionMode: false,
  selectedChatIds: [],
};

const keyOf = (account: StoreAccount | null) =>
  account ? `${account.uid}:${account.isAnonymous}` : null;

export function createConversationStore(
  deps: ConversationStoreDeps,
): ConversationStore {
  const { db, notify } = deps;
  const storage = deps.storage ?? safeStorage;
  const now = deps.now ?? Date.now;
  const log = deps.log ?? ((line, ...rest) => console.error(line, ...rest));
  const pageSize = deps.pageSize ?? CHAT_PAGE_SIZE;

  let state = EMPTY_STATE;
  const listeners = new Set<() => void>();
  const resetListeners = new Set<() => void>();
  const homeListeners = new Set<() => void>();

  let pendingChats: ChatRecord[] = [];
  /** message id → its conversation and latest local form. */
  const pendingMessages = new Map<
    string,
    { chatId: string; message: MessageRecord }
  >();
  /**
   * undefined: nothing to reopen; otherwise applied at the first list
   * delivery that holds it or that the service confirmed.
   */
  let reopen: string | null | undefined;

  /** Pages of the list followed; a request for more waits for its delivery. */
  let pages = 1;
  let awaitingPage = false;
  /** Ids of the last list delivery. */
  let deliveredIds = new Set<string>();
  /**
   * Owned conversations known beyond the delivered pages (one reopened from
   * an earlier visit), listed until a page brings them.
   */
  let beyond: ChatRecord[] = [];

  /**
   * Deleted conversations whose delete is not sent yet (undo is still
   * possible), with whether each was open. Their ids are also kept on the
   * device, so a window closed in the meantime sends them at the next start.
   */
  const held = new Map<string, { chat: ChatRecord; wasOpen: boolean }>();

  /** Creation writes of conversations made in this window, until stored. */
  const chatWrites = new Map<string, Promise<unknown>>();
  let stopList: Unsubscribe | null = null;
  let stopMessages: Unsubscribe | null = null;
  let messagesFor: string | null = null;

  const set = (changes: Partial<ConversationStoreState>) => {
    state = { ...state, ...changes };
    syncMessageSubscription();
    listeners.forEach((listener) => listener());
  };

  const accountKey = () => keyOf(state.account);
  const uid = () => state.account?.uid ?? null;
  const still = (key: string | null) => key !== null && key === accountKey();

  const isOwned = (chatId: string) => {
    const chat = state.chats.find((c) => c.id === chatId);
    return !!chat && !!state.account && chat.userId === state.account.uid;
  };

  const rememberActive = (chatId: string | null) => {
    const owner = uid();
    if (!owner) return;
    writeKey(ACCOUNT_KEYS.activeChat(owner), chatId, storage);
  };

  const setActive = (chatId: string | null) => {
    reopen = undefined; // a choice made here outranks the remembered one
    if (chatId === state.activeChatId) return;
    rememberActive(chatId);
    set({ activeChatId: chatId, messages: [] });
  };

  const pendingOf = (chatId: string) =>
    [...pendingMessages.values()]
      .filter((entry) => entry.chatId === chatId)
      .map((entry) => entry.message);

  // The message subscription follows the account and the open conversation.
  function syncMessageSubscription() {
    if (state.quotaExceeded) {
      // No live updates once the quota is spent; nothing retries them.
      stopMessages?.();
      stopMessages = null;
      messagesFor = null;
      return;
    }
    const key = accountKey();
    const chatId = state.activeChatId;
    const wanted = key && chatId ? `${key}/${chatId}` : null;
    if (wanted === messagesFor) return;
    stopMessages?.();
    stopMessages = null;
    messagesFor = wanted;
    if (!key || !chatId) return;
    if (!isOwned(chatId)) {
      messagesFor = null;
      set({ activeChatId: null, messages: [] });
      return;
    }
    if (state.messages.length) set({ messages: [] });
    // The access rules read the conversation record, so a conversation this
    // window is still creating is followed once its record is stored.
    const creating = chatWrites.get(chatId);
    if (creating) {
      void creating.finally(() => {
        if (messagesFor === wanted && !stopMessages) openMessages(key, chatId);
      });
    } else {
      openMessages(key, chatId);
    }
  }

  function openMessages(key: string, chatId: string) {
    stopMessages = db.onQuerySnapshot(
      {
        collection: messagesPath(chatId),
        orderBy: { field: "timestamp", direction: "asc" },
      },
      (snapshot) => {
        if (!still(key) || state.activeChatId !== chatId) return;
        const delivered = snapshot.docs.map(messageFromDocument);
        const merged = mergeMessages(
          delivered,
          state.messages,
          pendingOf(chatId),
        );
        for (const id of merged.confirmed) pendingMessages.delete(id);
        set({ messages: merged.messages });
      },
      (error) => {
        if (!still(key)) return;
        stopMessages?.();
        stopMessages = null;
        if (isQuotaError(error)) {
          notify({
            kind: "error",
            text: "Database quota exceeded. Message sync suspended.",
            id: "messages-quota-toast",
          });
          set({ quotaExceeded: true });
        }
        set({ messages: [] });
        swallow(() =>
          deps.reportFirestoreError(error, "list", messagesPath(chatId)),
        );
      },
    );
  }

  const withBeyond = (chats: ChatRecord[]) => {
    const extra = beyond.filter((b) => !chats.some((c) => c.id === b.id));
    return extra.length ? sortChats([...chats, ...extra]) : chats;
  };

  /** The conversation to reopen is older than the first page: read it alone. */
  function reopenBeyond(key: string | null, account: StoreAccount, id: string) {
    const forget = () => {
      if (still(key) && state.activeChatId === null) rememberActive(null);
    };
    db.getDoc(chatPath(id)).then((doc) => {
      if (!still(key) || state.activeChatId !== null) return;
      const chat = doc.exists() ? chatFromDocument(doc) : null;
      if (!chat || chat.userId !== account.uid || held.has(id)) return forget();
      if (!state.chats.some((c) => c.id === id)) {
        beyond = [...beyond, chat];
        set({ chats: withBeyond([...state.chats]) });
      }
      setActive(id);
    }, forget);
  }

  function startList(account: StoreAccount) {
    const key = keyOf(account);
    const limit = pageSize * pages;
    stopList = db.onQuerySnapshot(
      {
        collection: "chats",
        where: [{ field: "userId", value: account.uid }],
        orderBy: { field: "updatedAt", direction: "desc" },
        limit,
      },
      (snapshot) => {
        if (!still(key)) return;
        const records = snapshot.docs.map(chatFromDocument);
        deliveredIds = new Set(records.map((chat) => chat.id));
        awaitingPage = false;
        const delivered = records.filter((chat) => !held.has(chat.id));
        const merged = mergeChatList(delivered, pendingChats);
        pendingChats = merged.pending;
        beyond = beyond.filter((chat) => !deliveredIds.has(chat.id));
        const changes: {
          -readonly [
            K in keyof ConversationStoreState
          ]?: ConversationStoreState[K];
        } = {
          chats: withBeyond(merged.chats),
          moreChats: records.length >= limit,
        };
        if (reopen !== undefined) {
          const wanted = reopen;
          reopen = undefined;
          const found = delivered.find(
            (chat) => chat.id === wanted && chat.userId === account.uid,
          );
          if (found) {
            changes.activeChatId = found.id;
          } else if (wanted !== null && snapshot.metadata.fromCache) {
            // The device's copy of the list may predate the conversation
            // (made, or made offline, since it was stored): the next list
            // the service confirms decides.
            reopen = wanted;
          } else if (wanted !== null && changes.moreChats) {
            reopenBeyond(key, account, wanted);
          } else {
            changes.activeChatId = null;
            rememberActive(null);
          }
        }
        set(changes);
      },
      (error) => {
        if (!still(key)) return;
        stopList?.();
        stopList = null;
        if (isQuotaError(error)) {
          notify({
            kind: "error",
            text: "Database quota exceeded. Real-time chat list sync stopped.",
            id: "chats-quota-toast",
          });
          set({ quotaExceeded: true });
        }
        set({ chats: [], activeChatId: null, messages: [] });
        swallow(() => deps.reportFirestoreError(error, "list", "chats"));
      },
    );
  }

  function clearLocalLayer(account: StoreAccount | null) {
    commitDeletes();
    stopList?.();
    stopList = null;
    stopMessages?.();
    stopMessages = null;
    messagesFor = null;
    pendingChats = [];
    pendingMessages.clear();
    chatWrites.clear();
    reopen = undefined;
    pages = 1;
    awaitingPage = false;
    deliveredIds = new Set();
    beyond = [];
    state = {
      ...EMPTY_STATE,
      quotaExceeded: state.quotaExceeded,
      account,
    };
  }

  const emit = () => listeners.forEach((listener) => listener());

  function setAccount(account: StoreAccount | null) {
    if (keyOf(account) === accountKey()) {
      if (account && account.email !== state.account?.email) set({ account });
      return;
    }
    clearLocalLayer(account);
    if (account) {
      reopen =
        readStored(ACCOUNT_KEYS.activeChat(account.uid), storage) ?? undefined;
      removeKey(LEGACY_ACTIVE_CHAT_KEY, storage);
      sendRememberedDeletes(account.uid);
      startList(account);
    }
    emit();
    resetListeners.forEach((listener) => listener());
  }

  function reset() {
    clearLocalLayer(state.account);
    if (state.account) startList(state.account);
    emit();
    resetListeners.forEach((listener) => listener());
  }

  function removeChats(ids: ReadonlySet<string>) {
    pendingChats = pendingChats.filter((chat) => !ids.has(chat.id));
    beyond = beyond.filter((chat) => !ids.has(chat.id));
    const closing = state.activeChatId !== null && ids.has(state.activeChatId);
    if (closing) rememberActive(null);
    set({
      chats: state.chats.filter((chat) => !ids.has(chat.id)),
      ...(closing ? { activeChatId: null, messages: [] } : {}),
    });
    if (closing) homeListeners.forEach((listener) => listener());
  }

  /** Conversations whose delete failed are still stored: they list again. */
  function restoreChats(
    records: readonly ChatRecord[],
    left: readonly string[],
  ) {
    const back = records.filter(
      (chat) =>
        left.includes(chat.id) && !state.chats.some((c) => c.id === chat.id),
    );
    if (back.length > 0) set({ chats: sortChats([...state.chats, ...back]) });
  }

  const titleIn =
    (records: readonly ChatRecord[]) =>
    (id: string): string => {
      const chat = records.find((c) => c.id === id);
      return chat ? shownTitle(chat) : id;
    };

  const unavailable = () => notify({ kind: "error", text: CHAT_UNAVAILABLE });

  function createChat(options: CreateChatOptions = {}): string | null {
    const account = state.account;
    if (!account) return null;
    const key = accountKey();
    let path: string;
    let record: ChatRecord;
    try {
      path = db.newDocumentPath("chats");
      const id = path.slice(path.lastIndexOf("/") + 1);
      const created = new Date(now());
      record = {
        id,
        userId: account.uid,
        isChaos: options.isChaos ?? false,
        title: newChatTitle(options.initialPrompt),
        createdAt: created,
        updatedAt: created,
      };
      const write = db.setDoc(path, {
        userId: record.userId,
        isChaos: record.isChaos,
        title: record.title,
        createdAt: serverTimestamp(),
        updatedAt: serverTimestamp(),
      });
      addPendingChat(record, write);
      write.catch((error: unknown) => {
        log("Error creating chat:", error);
        if (!still(key)) return;
        removeChats(new Set([record.id]));
        notify({ kind: "error", text: "Failed to create new chat." });
      });
      setActive(record.id);
    } catch (error) {
      deps.reportFirestoreError(error, "create", "chats");
    }
    return record.id;
  }

  function addPendingChat(record: ChatRecord, written?: Promise<unknown>) {
    if (written) {
      const settled = written.then(
        () => undefined,
        () => undefined,
      );
      chatWrites.set(record.id, settled);
      void settled.then(() => chatWrites.delete(record.id));
    }
    pendingChats = [record, ...pendingChats.filter((c) => c.id !== record.id)];
    set({
      chats: [record, ...state.chats.filter((c) => c.id !== record.id)],
    });
  }

  function addPendingMessages(
    chatId: string,
    records: readonly MessageRecord[],
  ) {
    for (const message of records) {
      pendingMessages.set(message.id, { chatId, message });
    }
    if (state.activeChatId !== chatId) return;
    const ids = new Set(records.map((message) => message.id));
    set({
      messages: sortMessages([
        ...state.messages.filter((message) => !ids.has(message.id)),
        ...records,
      ]),
    });
  }

  function patchShownMessages(
    test: (message: MessageRecord) => boolean,
    fields: Partial<Omit<MessageRecord, "id">>,
  ) {
    for (const entry of pendingMessages.values()) {
      if (test(entry.message)) entry.message = { ...entry.message, ...fields };
    }
    if (!state.messages.some(test)) return;
    set({
      messages: state.messages.map((message) =>
        test(message) ? { ...message, ...fields } : message,
      ),
    });
  }

  async function autoTitle(chatId: string, prompt: string): Promise<void> {
    const title = promptTitle(prompt);
    const retitle = (chat: ChatRecord) =>
      chat.id === chatId
        ? { ...chat, title, updatedAt: new Date(now()) }
        : chat;
    pendingChats = pendingChats.map(retitle);
    set({ chats: sortChats(state.chats.map(retitle)) });
    await db.updateDoc(chatPath(chatId), {
      title,
      updatedAt: serverTimestamp(),
    });
  }

  async function saveRename(chatId: string, text: string): Promise<boolean> {
    const title = text.trim();
    if (title === "") return false;
    if (!isOwned(chatId)) {
      unavailable();
      set({ renamingChatId: null });
      return false;
    }
    const key = accountKey();
    try {
      await db.updateDoc(chatPath(chatId), {
        title,
        updatedAt: serverTimestamp(),
      });
    } catch (error) {
      swallow(() =>
        deps.reportFirestoreError(error, "update", chatPath(chatId)),
      );
      return false;
    }
    if (still(key) && state.renamingChatId === chatId)
      set({ renamingChatId: null });
    return true;
  }

  const heldKey = (owner: string) => ACCOUNT_KEYS.heldDeletes(owner);

  const rememberHeld = (owner: string, update: (ids: string[]) => string[]) =>
    writeKey(heldKey(owner), update(readKey(heldKey(owner), storage)), storage);

  function sendDelete(owner: string, chatId: string) {
    // Once the write queue has settled it (it keeps unsent writes across
    // reloads itself), the device list has nothing more to remember.
    const forget = () =>
      rememberHeld(owner, (ids) => ids.filter((id) => id !== chatId));
    db.deleteDoc(chatPath(chatId)).then(forget, (error: unknown) => {
      forget();
      log("Error deleting chat:", error);
    });
  }

  /** Deletes a window closed before sending are sent now. */
  function sendRememberedDeletes(owner: string) {
    for (const chatId of readKey(heldKey(owner), storage))
      sendDelete(owner, chatId);
  }

  function deleteChat(chatId: string): boolean {
    const chat = state.chats.find((c) => c.id === chatId);
    const owner = uid();
    if (!chat || !owner || !isOwned(chatId)) {
      unavailable();
      return false;
    }
    held.set(chatId, { chat, wasOpen: state.activeChatId === chatId });
    rememberHeld(owner, (ids) => [
      ...ids.filter((id) => id !== chatId),
      chatId,
    ]);
    removeChats(new Set([chatId]));
    return true;
  }

  function undoDelete(chatId: string) {
    const entry = held.get(chatId);
    const owner = uid();
    if (!entry || !owner) return;
    held.delete(chatId);
    rememberHeld(owner, (ids) => ids.filter((id) => id !== chatId));
    if (!deliveredIds.has(chatId)) beyond = [...beyond, entry.chat];
    set({
      chats: sortChats([
        entry.chat,
        ...state.chats.filter((chat) => chat.id !== chatId),
      ]),
    });
    if (entry.wasOpen && state.activeChatId === null) setActive(chatId);
  }

  function commitDeletes(chatId?: string) {
    const owner = uid();
    const ids = chatId === undefined ? [...held.keys()] : [chatId];
    for (const id of ids) {
      if (!held.delete(id) || !owner) continue;
      sendDelete(owner, id);
    }
  }

  async function deleteSelected() {
    if (state.selectedChatIds.length === 0 || state.deleting) return;
    set({ deleting: true });
    const key = accountKey();
    const owner = uid();
    try {
      const listed = new Set(state.chats.map((chat) => chat.id));
      const ids = state.selectedChatIds.filter(
        (id) => listed.has(id) && (owner === null || isOwned(id)),
      );
      if (ids.length === 0) {
        set({ selectedChatIds: [] });
        return;
      }
      const removed = state.chats.filter((chat) => ids.includes(chat.id));
      removeChats(new Set(ids));
      const outcome = await deleteConversations(db, owner, ids);
      if (!still(key)) return;
      restoreChats(removed, outcome.left);
      set({ selectionMode: false, selectedChatIds: [] });
      notify(deletionNotice(outcome, false, titleIn(removed)));
    } catch (error) {
      log("Error deleting selected chats:", error);
      if (still(key))
        notify({ kind: "error", text: "Failed to delete selected chats." });
    } finally {
      if (still(key)) set({ deleting: false });
    }
  }

  async function deleteAll() {
    if (state.deleting || !state.account) return;
    set({ deleting: true });
    const key = accountKey();
    const owner = state.account.uid;
    try {
      const ids = new Set(
        state.chats.filter((chat) => chat.userId === owner).map((c) => c.id),
      );
      try {
        const stored = await db.getDocs({
          collection: "chats",
          where: [{ field: "userId", value: owner }],
        });
        stored.docs.forEach((doc) => ids.add(doc.id));
      } catch (error) {
        log("Error fetching user chats for deletion:", error);
      }
      const listed = state.chats;
      const outcome = await deleteConversations(db, owner, ids);
      if (!still(key)) return;
      // Held deletes were among them (the query lists them): nothing left to send.
      held.clear();
      writeKey(heldKey(owner), [], storage);
      pendingChats = [];
      beyond = [];
      rememberActive(null);
      set({
        chats: [],
        activeChatId: null,
        messages: [],
        selectionMode: false,
        selectedChatIds: [],
      });
      restoreChats(listed, outcome.left);
      homeListeners.forEach((listener) => listener());
      notify(deletionNotice(outcome, true, titleIn(listed)));
    } catch (error) {
      log("Error deleting all chats:", error);
      if (still(key))
        notify({ kind: "error", text: "Failed to delete chats." });
    } finally {
      if (still(key)) set({ deleting: false });
    }
  }

  const subscribeTo =
    (group: Set<() => void>) =>
    (listener: () => void): Unsubscribe => {
      group.add(listener);
      return () => group.delete(listener);
    };

  return {
    getState: () => state,
    subscribe: subscribeTo(listeners),
    setAccount,
    quotaExhausted() {
      if (state.quotaExceeded) return;
      stopList?.();
      stopList = null;
      set({ quotaExceeded: true });
    },
    onAccountReset: subscribeTo(resetListeners),
    showMoreChats() {
      const account = state.account;
      if (!account || !state.moreChats || awaitingPage || !stopList) return;
      if (state.quotaExceeded) return;
      pages += 1;
      awaitingPage = true;
      stopList();
      startList(account);
    },
    onGoHome: subscribeTo(homeListeners),
    reset,
    isOwned,
    chat: (chatId) => state.chats.find((chat) => chat.id === chatId),
    createChat,
    addPendingChat,
    addPendingMessages,
    patchShownMessage: (messageId, fields) =>
      patchShownMessages((message) => message.id === messageId, fields),
    patchShownMessages,
    autoTitle,
    openChat: (chatId) => setActive(chatId),
    closeChat: () => setActive(null),
    startRename(chatId) {
      if (isOwned(chatId)) set({ renamingChatId: chatId });
    },
    cancelRename: () => set({ renamingChatId: null }),
    saveRename,
    deleteChat,
    undoDelete,
    commitDeletes: (chatId) => commitDeletes(chatId),
    enterSelectionMode: () => set({ selectionMode: true, selectedChatIds: [] }),
    leaveSelectionMode: () =>
      set({ selectionMode: false, selectedChatIds: [] }),
    toggleSelected(chatId) {
      const selected = state.selectedChatIds.includes(chatId)
        ? state.selectedChatIds.filter((id) => id !== chatId)
        : [...state.selectedChatIds, chatId];
      set({ selectedChatIds: selected });
    },
    selectAll: () => set({ selectedChatIds: state.chats.map((c) => c.id) }),
    deselectAll: () => set({ selectedChatIds: [] }),
    deleteSelected,
    deleteAll,
    purgeAccountConversations: (owner) => purgeConversations(db, owner, log),
    dispose() {
      stopList?.();
      stopMessages?.();
      stopList = stopMessages = null;
      listeners.clear();
    },
  };
}

/** Runs a reporter that throws by design; the caller goes on. */
function swallow(report: () => void) {
  try {
    report();
  } catch {
    /* reported */
  }
}
