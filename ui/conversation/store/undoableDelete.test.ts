// @vitest-environment node
// Deleting a conversation with Undo against the real cloud service: the
// notice's outcome decides whether the delete is sent, a hidden page sends
// it at once, and a window closed before sending leaves it to the next start.
import { describe, expect, test } from "vitest";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import { serverTimestamp } from "../../foundation/cloud/index.ts";
import {
  createNoticeStore,
  type NoticeStore,
} from "../../foundation/notices/notices.ts";
import type { Scheduler } from "../../foundation/startup/screen.ts";
import {
  eventually,
  workspacesOn,
  type Workspace,
  writeChatRecord,
} from "../send/testing/harness.ts";
import { createConversationStore } from "./conversationStore.ts";
import {
  chatDeletedText,
  commitDeletesOnPageHide,
  deleteWithUndo,
  UNDO_WINDOW_MS,
} from "./undoableDelete.ts";

const cloud = cloudPerFile();
const workspace = workspacesOn(cloud);

/** A scheduler whose time moves only when the test says so. */
function manualClock() {
  let now = 0;
  let timers: { at: number; run: () => void }[] = [];
  const scheduler: Scheduler = {
    set(run, ms) {
      const timer = { at: now + ms, run };
      timers.push(timer);
      return timer;
    },
    clear(handle) {
      timers = timers.filter((t) => t !== handle);
    },
  };
  const advance = (ms: number) => {
    now += ms;
    const due = timers.filter((t) => t.at <= now);
    timers = timers.filter((t) => t.at > now);
    due.forEach((t) => t.run());
  };
  return { scheduler, advance };
}

async function seedChat(w: Workspace, title: string) {
  const chatId = await writeChatRecord(w, title);
  await eventually(() => w.store.isOwned(chatId), "listed");
  return chatId;
}

const onServer = (w: Workspace, chatId: string) =>
  w.client.db.getDoc(`chats/${chatId}`, "server").then(
    (doc) => doc.exists(),
    () => false,
  );

const listed = (w: Workspace, chatId: string) =>
  w.store.getState().chats.some((chat) => chat.id === chatId);

const heldOnDevice = (w: Workspace) =>
  JSON.parse(
    w.device.storage.get(`glimmet_den_held_deletes_${w.uid}`) ?? "[]",
  ) as string[];

const undo = (notices: NoticeStore) => notices.act(notices.list()[0]!.id);

describe("deleting a conversation with Undo", { timeout: 30_000 }, () => {
  test.each([
    [
      "the notice runs out",
      false,
      (n: NoticeStore, advance: (ms: number) => void) => {
        advance(UNDO_WINDOW_MS - 1);
        expect(n.list()).toHaveLength(1);
        advance(1);
      },
    ],
    [
      "the notice is closed",
      false,
      (n: NoticeStore) => n.dismiss(n.list()[0]!.id),
    ],
    ["Undo is pressed", true, (n: NoticeStore) => undo(n)],
  ])("when %s the conversation is kept: %s", async (_case, kept, close) => {
    const w = await workspace();
    const chatId = await seedChat(w, "Holiday");
    const { scheduler, advance } = manualClock();
    const notices = createNoticeStore(scheduler);
    w.store.openChat(chatId);

    deleteWithUndo(w.store, chatId, (n) => notices.show(n));
    // Gone from the list and closed at once, still stored meanwhile.
    expect(listed(w, chatId)).toBe(false);
    expect(w.store.getState().activeChatId).toBeNull();
    expect(notices.list().map((n) => [n.text, n.action?.label])).toEqual([
      [chatDeletedText("Holiday"), "Undo"],
    ]);
    expect(heldOnDevice(w)).toEqual([chatId]);
    await w.client.db.waitForPendingWrites();
    expect(await onServer(w, chatId)).toBe(true);

    close(notices, advance);
    expect(notices.list()).toEqual([]);
    await w.client.db.waitForPendingWrites();
    expect(await onServer(w, chatId)).toBe(kept);
    expect(listed(w, chatId)).toBe(kept);
    // Undo reopens the conversation that was open.
    expect(w.store.getState().activeChatId).toBe(kept ? chatId : null);
    await eventually(() => heldOnDevice(w).length === 0, "device list empty");
  });

  test("a conversation kept for Undo never comes back through the live list", async () => {
    const w = await workspace();
    const chatId = await seedChat(w, "Draft");
    const other = await seedChat(w, "Other");
    w.store.deleteChat(chatId);
    // A later delivery of the list (the other conversation renamed) still holds it.
    await w.client.db.updateDoc(`chats/${other}`, {
      title: "Renamed",
      updatedAt: serverTimestamp(),
    });
    await eventually(
      () => w.store.chat(other)?.title === "Renamed",
      "list delivered again",
    );
    expect(listed(w, chatId)).toBe(false);
  });

  test("hiding the page sends every held delete at once", async () => {
    const w = await workspace();
    const first = await seedChat(w, "One");
    const second = await seedChat(w, "Two");
    const page = new EventTarget();
    const stop = commitDeletesOnPageHide(w.store, page as unknown as Window);
    const notices = createNoticeStore(manualClock().scheduler);
    deleteWithUndo(w.store, first, (n) => notices.show(n));
    deleteWithUndo(w.store, second, (n) => notices.show(n));
    page.dispatchEvent(new Event("pagehide"));
    await w.client.db.waitForPendingWrites();
    expect([await onServer(w, first), await onServer(w, second)]).toEqual([
      false,
      false,
    ]);
    // Undo after that has nothing left to put back.
    undo(notices);
    expect(listed(w, first)).toBe(false);
    stop();
  });

  test("a delete a closed window never sent goes out at the next start", async () => {
    const w = await workspace();
    const chatId = await seedChat(w, "Left behind");
    w.store.deleteChat(chatId);
    // The window goes away without sending (its store simply stops).
    w.store.dispose();
    expect(await onServer(w, chatId)).toBe(true);

    const next = createConversationStore({
      db: w.client.db,
      notify: () => undefined,
      reportFirestoreError: (error) => {
        throw error;
      },
      storage: w.device.storage,
    });
    next.setAccount({ uid: w.uid, isAnonymous: false });
    await w.client.db.waitForPendingWrites();
    await eventually(() => heldOnDevice(w).length === 0, "sent");
    expect(await onServer(w, chatId)).toBe(false);
    expect(next.getState().chats.some((c) => c.id === chatId)).toBe(false);
    next.dispose();
  });
});
