// @vitest-environment node
// Replies as they are written: pieces show in their own placeholder only
// while the send is current, the reply is stored once when it ends, Stop
// and account changes end the streams, and a reply that broke off keeps its
// text with the reason.
import { describe, expect, test } from "vitest";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import {
  eventually,
  storedMessages,
  workspacesOn,
  type Workspace,
} from "./testing/harness.ts";

const cloud = cloudPerFile();
const workspace = workspacesOn(cloud);
const shown = (w: Workspace) => w.store.getState().messages;

/** A one-persona send, asked and its placeholder stored. */
async function asking(w: Workspace, prompt: string) {
  w.selection.current = { selected: "claude", singleMode: true };
  w.pipeline.setComposerText(prompt);
  const sending = w.pipeline.handleSend();
  await eventually(() => w.routes.calls.length === 1, "asked");
  await eventually(
    () => w.lines.some((l) => l.startsWith("SEND STEP 15 END")),
    "placeholder stored",
  );
  const chatId = w.store.getState().activeChatId!;
  const placeholder = shown(w).find((m) => m.role === "ai")!;
  return { sending, chatId, placeholder, call: w.routes.calls[0]! };
}

describe("streamed replies", { timeout: 30_000 }, () => {
  test("pieces show in their placeholder as they arrive; the reply is stored once, whole", async () => {
    const w = await workspace();
    const { sending, chatId, placeholder, call } = await asking(w, "Say hello");
    const heard: string[] = [];
    const stop = w.pipeline.liveReplies.subscribe(placeholder.id, () =>
      heard.push(w.pipeline.liveReplies.text(placeholder.id)),
    );
    call.stream!.delta("Hel");
    call.stream!.delta("lo, wörld");
    expect(heard).toEqual(["Hel", "Hello, wörld"]);
    // Still a placeholder, in the window and in the database.
    expect(shown(w).find((m) => m.id === placeholder.id)?.status).toBe(
      "loading",
    );
    const before = await storedMessages(w.client, chatId);
    expect(before.find((r) => r["role"] === "ai")?.["content"]).toBe("");

    call.answer("Hello, wörld");
    await sending;
    stop();
    expect(shown(w).find((m) => m.id === placeholder.id)).toMatchObject({
      status: "done",
      content: "Hello, wörld",
    });
    expect(w.pipeline.liveReplies.text(placeholder.id)).toBe("");
    // The reply's write commits in the background.
    await w.client.db.waitForPendingWrites();
    const after = await storedMessages(w.client, chatId);
    expect(after.find((r) => r["role"] === "ai")).toMatchObject({
      status: "done",
      content: "Hello, wörld",
    });
  });

  test("pieces never show in another conversation, and stop with an account change", async () => {
    const w = await workspace();
    const { sending, placeholder, call } = await asking(w, "First prompt");
    call.stream!.delta("for the first ");
    w.store.createChat();
    const second = w.store.getState().activeChatId!;
    await eventually(() => w.store.chat(second) !== undefined, "second open");
    call.stream!.delta("conversation");
    // Keyed by its placeholder: nothing of it belongs to the open one.
    expect(
      shown(w).every((m) => w.pipeline.liveReplies.text(m.id) === ""),
    ).toBe(true);
    expect(w.pipeline.liveReplies.text(placeholder.id)).toBe(
      "for the first conversation",
    );

    await w.client.auth.signOut();
    await w.client.auth.signInAnonymously();
    await eventually(
      () => w.store.getState().account?.isAnonymous === true,
      "store follows the new account",
    );
    expect(call.stream!.signal?.aborted).toBe(true);
    expect(w.pipeline.liveReplies.text(placeholder.id)).toBe("");
    call.stream!.delta(" and more");
    expect(w.pipeline.liveReplies.text(placeholder.id)).toBe("");
    call.answer("stale");
    await sending;
    expect(shown(w)).toEqual([]);
  });

  test("Stop ends the streams of the send and drops their text", async () => {
    const w = await workspace();
    const { sending, placeholder, call } = await asking(w, "Count slowly");
    call.stream!.delta("one, ");
    w.pipeline.cancel();
    expect(call.stream!.signal?.aborted).toBe(true);
    expect(w.pipeline.liveReplies.text(placeholder.id)).toBe("");
    expect(shown(w).find((m) => m.id === placeholder.id)?.content).toBe(
      "Response cancelled.",
    );
    call.answer("");
    await sending;
    // The next send gets a stream that is not stopped.
    w.pipeline.setComposerText("Again");
    void w.pipeline.handleSend();
    await eventually(() => w.routes.calls.length === 2, "asked again");
    expect(w.routes.calls[1]!.stream!.signal?.aborted).toBe(false);
    w.routes.calls[1]!.answer("two");
  });

  test("a reply that broke off keeps its text and says why, in the window and the record", async () => {
    const w = await workspace();
    const { sending, chatId, placeholder, call } = await asking(w, "Go on");
    call.stream!.delta("Half a reply");
    call.stream!.broken?.("Overloaded");
    call.answer("Half a reply");
    await sending;
    expect(shown(w).find((m) => m.id === placeholder.id)).toMatchObject({
      status: "done",
      content: "Half a reply",
      errorInfo: { type: "stream", message: "Overloaded" },
    });
    await w.client.db.waitForPendingWrites();
    const records = await storedMessages(w.client, chatId);
    expect(records.find((r) => r["role"] === "ai")).toMatchObject({
      content: "Half a reply",
      errorInfo: { type: "stream", message: "Overloaded" },
    });
  });
});
