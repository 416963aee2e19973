// @vitest-environment node
// The shared quota flag between the account and a real conversation store
// over the real cloud service.
import { describe, expect, test } from "vitest";
import {
  createAccountStore,
  initialAccountState,
} from "../../account/accountState.ts";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import { memoryStorage } from "../../foundation/cloud/testing/fixtures.ts";
import {
  eventually,
  workspacesOn,
  writeChatRecord,
} from "../send/testing/harness.ts";
import { createConversationStore } from "./conversationStore.ts";
import { shareQuotaFlag } from "./sharedQuota.ts";

const cloud = cloudPerFile();
const workspace = workspacesOn(cloud);

describe("shared quota flag", { timeout: 30_000 }, () => {
  test("the account running out stops the conversation list's live updates", async () => {
    const w = await workspace();
    const account = createAccountStore(initialAccountState(false));
    const stop = shareQuotaFlag(account, w.store);
    const addChat = (title: string) => writeChatRecord(w, title);
    const titles = () => w.store.getState().chats.map((c) => c.title);

    await addChat("before");
    await eventually(() => titles().includes("before"), "live list");
    account.set({ quotaExceeded: true });
    expect(w.store.getState().quotaExceeded).toBe(true);
    // A second store on the same account still follows the list: once it
    // shows the next chat, the stopped one would have too.
    const witness = createConversationStore({
      db: w.client.db,
      notify: () => {},
      reportFirestoreError: (error) => {
        throw error;
      },
      storage: memoryStorage(),
    });
    witness.setAccount(w.store.getState().account);
    await addChat("after");
    await eventually(
      () => witness.getState().chats.some((c) => c.title === "after"),
      "witness sees the new chat",
    );
    expect(titles()).not.toContain("after");
    stop();
  });

  test("the conversation store running out sets the account's flag once", async () => {
    const w = await workspace();
    const account = createAccountStore(initialAccountState(false));
    let changes = 0;
    account.subscribe(() => changes++);
    const stop = shareQuotaFlag(account, w.store);
    w.store.quotaExhausted();
    expect(account.get().quotaExceeded).toBe(true);
    w.store.quotaExhausted();
    expect(changes).toBe(1);
    stop();
  });
});
