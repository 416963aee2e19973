// @vitest-environment node
// Conversation operations against the real cloud service, through the UI's
// own client: round trips, ownership, reopening and deletion.
import { describe, expect, test } from "vitest";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import {
  device,
  memoryStorage,
} from "../../foundation/cloud/testing/fixtures.ts";
import { serverTimestamp } from "../../foundation/cloud/index.ts";
import {
  eventually,
  PASSWORD,
  reopenedOn,
  storedMessages,
  workspacesOn,
  writeChatRecord,
  type Workspace,
} from "../send/testing/harness.ts";
import {
  createConversationStore,
  type ConversationStoreDeps,
} from "./conversationStore.ts";
import type { ConversationStore } from "./storeApi.ts";

const cloud = cloudPerFile();

const workspace = workspacesOn(cloud);
const reopened = reopenedOn(cloud);

const titles = (w: Workspace) => w.store.getState().chats.map((c) => c.title);
const stored = async (w: Workspace, chatId: string) =>
  (await w.client.db.getDoc(`chats/${chatId}`, "server")).data();

/** Another window of the same device (same local storage and sign-in), signed in. */
function secondWindow(
  w: Workspace,
  options: Partial<ConversationStoreDeps> = {},
): ConversationStore {
  const store = createConversationStore({
    db: w.client.db,
    notify: () => undefined,
    reportFirestoreError: (error) => {
      throw error;
    },
    storage: w.device.storage,
    ...options,
  });
  store.setAccount({ uid: w.uid, isAnonymous: false });
  return store;
}

/** A conversation with one message, written straight to the database. */
async function seedChat(w: Workspace, title: string) {
  const chatId = await writeChatRecord(w, title);
  await w.client.db.addDoc(`chats/${chatId}/messages`, {
    role: "user",
    content: `hello from ${title}`,
    timestamp: serverTimestamp(),
  });
  return chatId;
}

describe("conversation store", { timeout: 30_000 }, () => {
  test("create, rename and delete round trips", async () => {
    const w = await workspace();
    const chatId = w.store.createChat()!;
    expect(w.store.getState().activeChatId).toBe(chatId);
    expect(titles(w)).toEqual(["New Chat"]);
    await w.client.db.waitForPendingWrites();
    expect(await stored(w, chatId)).toMatchObject({
      userId: w.uid,
      isChaos: false,
      title: "New Chat",
    });

    const other = w.store.createChat({
      initialPrompt: "A chaos prompt that is long",
      isChaos: true,
    })!;
    await eventually(
      () => titles(w)[0] === "A chaos prompt that is long",
      "second first",
    );

    // A blank title keeps the editor open; a real one is saved trimmed and moves the row up.
    w.store.startRename(chatId);
    expect(await w.store.saveRename(chatId, "   ")).toBe(false);
    expect(w.store.getState().renamingChatId).toBe(chatId);
    expect(await w.store.saveRename(chatId, "  Trip plans  ")).toBe(true);
    expect(w.store.getState().renamingChatId).toBeNull();
    expect((await stored(w, chatId))?.["title"]).toBe("Trip plans");
    await eventually(() => titles(w)[0] === "Trip plans", "renamed row on top");

    // Deleting the open conversation closes it and goes home; its messages stay.
    w.store.openChat(other);
    expect(w.store.deleteChat(other)).toBe(true);
    expect(w.store.getState().activeChatId).toBeNull();
    expect(w.tabs).toContain("home");
    expect(titles(w)).toEqual(["Trip plans"]);
    w.store.commitDeletes(other);
    await w.client.db.waitForPendingWrites();
    const removed = await w.client.db.getDoc(`chats/${other}`, "server").then(
      (doc) => doc.exists(),
      () => false,
    );
    expect(removed).toBe(false);
  });

  test("a second account cannot read or change the first one's conversations", async () => {
    const owner = await workspace();
    const chatId = await seedChat(owner, "Private");
    await eventually(() => titles(owner).includes("Private"), "owner lists it");

    const intruder = await workspace();
    const codeOf = (promise: Promise<unknown>) =>
      promise.then(
        () => "allowed",
        (error: { code?: string }) => error.code,
      );
    const db = intruder.client.db;
    expect(await codeOf(db.getDoc(`chats/${chatId}`, "server"))).toBe(
      "permission-denied",
    );
    expect(
      await codeOf(
        db.getDocs({ collection: `chats/${chatId}/messages` }, "server"),
      ),
    ).toBe("permission-denied");
    expect(
      await codeOf(db.updateDoc(`chats/${chatId}`, { title: "Mine now" })),
    ).toBe("permission-denied");
    expect(
      await codeOf(
        db.getDocs(
          {
            collection: "chats",
            where: [{ field: "userId", value: owner.uid }],
          },
          "server",
        ),
      ),
    ).toBe("permission-denied");

    // Through the store: not listed, not owned, cannot be opened, renamed or deleted.
    await eventually(
      () => intruder.store.getState().account !== null,
      "signed in",
    );
    expect(intruder.store.isOwned(chatId)).toBe(false);
    intruder.store.openChat(chatId);
    expect(intruder.store.getState().activeChatId).toBeNull();
    expect(await intruder.store.saveRename(chatId, "Hijacked")).toBe(false);
    intruder.store.deleteChat(chatId);
    expect(intruder.notices.map((n) => n.text)).toEqual([
      "That chat is not available for the current account.",
      "That chat is not available for the current account.",
    ]);
    expect((await stored(owner, chatId))?.["title"]).toBe("Private");
  });

  test("a reload reopens the conversation that was open, if the account still owns it", async () => {
    const w = await workspace();
    const chatId = await seedChat(w, "Keep me open");
    await eventually(() => w.store.isOwned(chatId), "listed");
    w.store.openChat(chatId);
    await eventually(
      () => w.store.getState().messages.length === 1,
      "messages shown",
    );

    // A second window on the same device: same local storage, same sign-in.
    const lines: string[] = [];
    const again = secondWindow(w, { log: (line) => lines.push(line) });
    await eventually(
      () => again.getState().activeChatId === chatId,
      "reopened",
    );
    await eventually(
      () => again.getState().messages[0]?.content === "hello from Keep me open",
      "messages of the reopened conversation",
    );
    again.dispose();

    // A remembered id the account does not own opens nothing.
    w.device.storage.set(
      `glimmet_den_active_chat_${w.uid}`,
      "not-a-chat-of-mine",
    );
    const third = secondWindow(w);
    await eventually(() => third.getState().chats.length === 1, "listed");
    expect(third.getState().activeChatId).toBeNull();
    third.dispose();
  });

  test("a reload reopens a conversation the device's copy of the list predates", async () => {
    const w = await workspace();
    await writeChatRecord(w, "Listed before");
    await eventually(() => titles(w).length === 1, "listed");
    await w.close();
    // Made elsewhere after this device stored its list, and remembered as open.
    const elsewhere = device(cloud.service.baseUrl).client();
    cloud.keep(elsewhere);
    await elsewhere.auth.signInWithEmail(w.email, PASSWORD);
    const chatId = await writeChatRecord(
      { client: elsewhere, uid: w.uid },
      "Made elsewhere",
    );
    w.device.storage.set(`glimmet_den_active_chat_${w.uid}`, chatId);

    const again = await reopened(w);
    await eventually(
      () => again.store.getState().activeChatId === chatId,
      "reopened once the service's list holds it",
    );
    expect(titles(again)).toEqual(["Made elsewhere", "Listed before"]);
  });

  test("the list comes a page at a time, newest first, and stays live", async () => {
    const w = await workspace();
    const ids: string[] = [];
    for (const title of ["c1", "c2", "c3", "c4", "c5", "c6", "c7"])
      ids.push(await writeChatRecord(w, title));
    // A window on the same device that remembers the oldest one as open.
    w.device.storage.set(`glimmet_den_active_chat_${w.uid}`, ids[0]!);
    const paged = secondWindow(w, { pageSize: 3 });
    const shown = () =>
      paged
        .getState()
        .chats.map((c) => c.title)
        .join(",");
    // The first page, and the reopened conversation read alone beyond it.
    await eventually(() => shown() === "c7,c6,c5,c1", "first page");
    expect(paged.getState()).toMatchObject({
      moreChats: true,
      activeChatId: ids[0],
    });
    expect(paged.isOwned(ids[0]!)).toBe(true);

    paged.showMoreChats();
    paged.showMoreChats(); // asked again before the page came: one page only
    await eventually(() => shown() === "c7,c6,c5,c4,c3,c2,c1", "second page");
    expect(paged.getState().moreChats).toBe(true);
    paged.showMoreChats();
    await eventually(() => !paged.getState().moreChats, "the last page");
    expect(shown()).toBe("c7,c6,c5,c4,c3,c2,c1");

    // Live: a rename moves its conversation to the top.
    await w.client.db.updateDoc(`chats/${ids[2]}`, {
      title: "c3 renamed",
      updatedAt: serverTimestamp(),
    });
    await eventually(
      () => shown() === "c3 renamed,c7,c6,c5,c4,c2,c1",
      "renamed on top",
    );
    paged.dispose();
  });

  test("a New Chat whose write is refused disappears again with a notice", async () => {
    const w = await workspace();
    // The store believes another account is signed in: the service refuses the record.
    w.store.setAccount({ uid: "someone-else", isAnonymous: false });
    const chatId = w.store.createChat()!;
    expect(titles(w)).toEqual(["New Chat"]);
    await eventually(() => w.notices.length > 0, "refused");
    expect(w.notices.map((n) => n.text)).toContain(
      "Failed to create new chat.",
    );
    expect(w.store.chat(chatId)).toBeUndefined();
    expect(w.store.getState().activeChatId).toBeNull();
  });

  test("delete selected and delete all remove conversations and their messages", async () => {
    const w = await workspace();
    const [a, b, c] = [
      await seedChat(w, "Alpha"),
      await seedChat(w, "Beta"),
      await seedChat(w, "Gamma"),
    ];
    await eventually(() => titles(w).length === 3, "three listed");
    w.store.openChat(a);
    w.store.enterSelectionMode();
    w.store.toggleSelected(a);
    w.store.toggleSelected(b);
    w.store.toggleSelected("not-listed");
    await w.store.deleteSelected();
    expect(w.notices.at(-1)?.text).toBe("2 chat(s) permanently deleted.");
    expect(w.store.getState()).toMatchObject({
      activeChatId: null,
      selectionMode: false,
      selectedChatIds: [],
      deleting: false,
    });
    expect(titles(w)).toEqual(["Gamma"]);
    expect(await storedMessages(w.client, c)).toHaveLength(1);

    // A conversation missing from the list is found by the query and deleted
    // too (the list stops following the database here).
    w.store.dispose();
    const hidden = await seedChat(w, "Hidden");
    expect(w.store.isOwned(hidden)).toBe(false);
    await w.store.deleteAll();
    expect(w.notices.at(-1)?.text).toBe(
      "All chats have been permanently wiped.",
    );
    const left = await w.client.db.getDocs(
      { collection: "chats", where: [{ field: "userId", value: w.uid }] },
      "server",
    );
    expect(left.docs).toEqual([]);
    expect(w.store.getState()).toMatchObject({ chats: [], deleting: false });
  });

  test("a conversation whose delete is refused stays listed and is named; the rest go", async () => {
    const w = await workspace();
    const [kept, gone] = [
      await seedChat(w, "Stubborn"),
      await seedChat(w, "Willing"),
    ];
    // The service refuses one record's delete; everything else is real.
    const refusing = new Proxy(w.client.db, {
      get(db, name) {
        if (name !== "deleteDoc") return Reflect.get(db, name, db);
        return (path: string) =>
          path === `chats/${kept}`
            ? Promise.reject(new Error("permission-denied"))
            : db.deleteDoc(path);
      },
    });
    const notices: { kind?: string; text: string }[] = [];
    const store = createConversationStore({
      db: refusing,
      notify: (notice) => notices.push(notice),
      reportFirestoreError: (error) => {
        throw error;
      },
      storage: memoryStorage(),
      log: () => undefined,
    });
    store.setAccount({ uid: w.uid, isAnonymous: false, email: w.email });
    await eventually(() => store.getState().chats.length === 2, "both listed");
    store.enterSelectionMode();
    store.selectAll();
    await store.deleteSelected();
    expect(notices.at(-1)).toEqual({
      kind: "error",
      text: '1 chat(s) permanently deleted. 1 could not be deleted and are still stored: "Stubborn". Please try again.',
    });
    expect(store.getState().chats.map((c) => c.id)).toEqual([kept]);
    const goneStill = await w.client.db.getDoc(`chats/${gone}`, "server").then(
      (doc) => doc.exists(),
      () => false,
    );
    expect(goneStill).toBe(false);
    expect(await stored(w, kept)).toMatchObject({ title: "Stubborn" });

    await store.deleteAll();
    expect(notices.at(-1)?.kind).toBe("error");
    expect(store.getState().chats.map((c) => c.id)).toEqual([kept]);
    store.dispose();
  });

  test("purge removes every conversation of the account with its messages", async () => {
    const w = await workspace();
    await seedChat(w, "Doomed");
    await seedChat(w, "Doomed too");
    await w.store.purgeAccountConversations(w.uid);
    const chats = await w.client.db.getDocs(
      { collection: "chats", where: [{ field: "userId", value: w.uid }] },
      "server",
    );
    expect(chats.empty).toBe(true);
    expect(w.lines.filter((line) => line.startsWith("[DANGER]"))).toEqual([]);
  });
});
