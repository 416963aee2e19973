// @vitest-environment node
// The send pipeline end to end against the real cloud service, with persona
// routes the tests answer by hand.
import { describe, expect, test } from "vitest";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import { Timestamp } from "../../foundation/cloud/index.ts";
import { PERSONA_ORDER } from "../personas/personaTable.ts";
import { CANCELLED_REPLY } from "./pipeline.ts";
import { PERMISSION_REPLY } from "./mapsPermission.ts";
import {
  PASSWORD,
  eventually,
  storedMessages,
  workspacesOn,
  type Workspace,
} from "./testing/harness.ts";

const cloud = cloudPerFile();

const workspace = workspacesOn(cloud);

const shown = (w: Workspace) => w.store.getState().messages;
const chatDoc = (w: Workspace, chatId: string) =>
  w.client.db.getDoc(`chats/${chatId}`, "server");
const stepIndex = (w: Workspace, prefix: string) =>
  w.lines.findIndex((line) => line.startsWith(prefix));

describe("send pipeline", { timeout: 30_000 }, () => {
  test("multi-persona turn: ten placeholders, replies fill in as they arrive, updatedAt after the last", async () => {
    const w = await workspace();
    w.pipeline.setComposerText("How do rainbows form?");
    const sending = w.pipeline.handleSend();

    await eventually(() => w.routes.calls.length === 10, "ten personas asked");
    const chatId = w.store.getState().activeChatId!;
    expect(w.store.chat(chatId)?.title).toBe("How do rainbows form?");
    expect(w.pipeline.getState()).toMatchObject({
      composerText: "",
      typing: true,
      generating: true,
    });
    const [user, ...placeholders] = shown(w);
    expect(user).toMatchObject({
      role: "user",
      content: "How do rainbows form?",
    });
    expect(user!.requestId).toMatch(/^GD-\d{4}$/);
    // One placeholder per persona; their order in the store follows the
    // stored time stamps, which tie within a turn (the view orders by persona).
    expect(placeholders.map((m) => m.persona).sort()).toEqual(
      [...PERSONA_ORDER].sort(),
    );
    expect(
      placeholders.every(
        (m) => m.status === "loading" && m.requestId === user!.requestId,
      ),
    ).toBe(true);
    expect(w.routes.calls.map((c) => c.persona)).toEqual(PERSONA_ORDER);
    expect(w.routes.calls[0]!.settings.requestId).toBe(user!.requestId);
    expect(w.routes.calls[0]!.history).toEqual([
      { role: "user", parts: [{ text: "How do rainbows form?" }] },
    ]);

    await eventually(
      () => w.lines.some((l) => l.startsWith("SEND STEP 15 END")),
      "placeholders stored",
    );
    const before = (await chatDoc(w, chatId)).get("updatedAt") as Timestamp;

    // Every persona but `flash` answers, last one first.
    for (const call of [...w.routes.calls].reverse().slice(0, 9)) {
      call.answer(`${call.persona} answers`);
    }
    await eventually(
      () => shown(w).filter((m) => m.status === "done").length === 9,
      "nine replies shown",
    );
    expect(shown(w).find((m) => m.persona === "grok")?.content).toBe(
      "grok answers",
    );
    expect(shown(w).find((m) => m.persona === "flash")?.status).toBe("loading");
    expect(w.pipeline.getState().typing).toBe(true);
    const middle = (await chatDoc(w, chatId)).get("updatedAt") as Timestamp;
    expect(middle.isEqual(before)).toBe(true);

    w.routes.calls[0]!.answer("flash answers");
    await sending;
    expect(w.pipeline.getState()).toMatchObject({
      typing: false,
      generating: false,
    });
    // The time stamp follows once the replies' writes have committed.
    await eventually(
      () => w.lines.some((l) => l.startsWith("SEND STEP 17 END")),
      "the conversation's time stamp written",
    );
    const after = (await chatDoc(w, chatId)).get("updatedAt") as Timestamp;
    expect(after.toMillis()).toBeGreaterThanOrEqual(before.toMillis());
    expect(after.isEqual(before)).toBe(false);

    const records = await storedMessages(w.client, chatId);
    expect(records).toHaveLength(11);
    expect(
      records
        .filter((r) => r["role"] === "ai")
        .every(
          (r) =>
            r["status"] === "done" &&
            r["content"] === `${r["persona"]} answers`,
        ),
    ).toBe(true);
    // Each reply update precedes the conversation's time stamp.
    const lastUpdate = Math.max(
      ...w.lines.flatMap((l, i) =>
        l.startsWith("SEND STEP 16.1 END") ? [i] : [],
      ),
    );
    expect(lastUpdate).toBeGreaterThan(-1);
    expect(stepIndex(w, "SEND STEP 17 START")).toBeGreaterThan(lastUpdate);
  });

  test("single persona: one request; a second prompt retitles a New Chat; user message and reply share the send id", async () => {
    const w = await workspace();
    w.routes.answerAll((call) => `${call.persona}: ok`);
    w.selection.current = { selected: "flash", singleMode: true };
    await w.pipeline.createNewChat();
    const chatId = w.store.getState().activeChatId!;
    expect(w.store.chat(chatId)?.title).toBe("New Chat");
    expect(w.tabs).toContain("chat");
    // An ordinary New Chat turns single-persona mode off.
    expect(w.selection.current.singleMode).toBe(false);
    w.selection.current = { selected: "claude", singleMode: true };

    const prompt = "Please summarise the history of tea";
    await w.pipeline.handleSend(prompt);
    expect(w.routes.calls.map((c) => c.persona)).toEqual(["claude"]);
    await eventually(
      () => w.store.chat(chatId)?.title === `${prompt.slice(0, 30)}...`,
      "retitled",
    );
    // The turn's writes commit in the background.
    await w.client.db.waitForPendingWrites();
    expect((await chatDoc(w, chatId)).get("title")).toBe(
      `${prompt.slice(0, 30)}...`,
    );
    const records = await storedMessages(w.client, chatId);
    expect(records.map((r) => [r["role"], r["persona"], r["content"]])).toEqual(
      [
        ["user", undefined, prompt],
        ["ai", "claude", "claude: ok"],
      ],
    );
    expect(records[0]!["requestId"]).toBe(records[1]!["requestId"]);
    // A manual prompt leaves the composer alone.
    expect(w.pipeline.getState().composerText).toBe("");
  });

  test("a reply never lands in another conversation opened meanwhile", async () => {
    const w = await workspace();
    w.selection.current = { selected: "pro", singleMode: true };
    w.pipeline.setComposerText("First conversation prompt");
    const sending = w.pipeline.handleSend();
    await eventually(() => w.routes.calls.length === 1, "asked");
    const first = w.store.getState().activeChatId!;

    w.store.createChat();
    const second = w.store.getState().activeChatId!;
    expect(second).not.toBe(first);
    await eventually(() => w.store.chat(second) !== undefined, "second listed");
    w.routes.calls[0]!.answer("late reply");
    await sending;
    expect(shown(w)).toEqual([]);

    w.pipeline.openChat(first);
    await eventually(
      () =>
        shown(w).some((m) => m.content === "late reply" && m.status === "done"),
      "reply shown in its own conversation",
    );
    await w.client.db.waitForPendingWrites();
    expect(await storedMessages(w.client, second)).toEqual([]);
  });

  test("an account change mid-send drops the late replies", async () => {
    const w = await workspace();
    w.selection.current = { selected: "grok", singleMode: true };
    w.pipeline.setComposerText("Tell me a secret");
    const sending = w.pipeline.handleSend();
    await eventually(() => w.routes.calls.length === 1, "asked");
    const chatId = w.store.getState().activeChatId!;
    await eventually(
      () => w.lines.some((l) => l.startsWith("SEND STEP 15 END")),
      "placeholder stored",
    );

    await w.client.auth.signOut();
    await w.client.auth.signInAnonymously();
    await eventually(
      () => w.store.getState().account?.isAnonymous === true,
      "store follows the new account",
    );
    w.routes.calls[0]!.answer("stale secret");
    await sending;
    expect(w.store.getState()).toMatchObject({
      activeChatId: null,
      messages: [],
    });
    expect(w.store.getState().chats.some((c) => c.id === chatId)).toBe(false);
    expect(w.pipeline.getState().typing).toBe(false);

    // The first account still finds its placeholder unanswered.
    const again = w.device.client();
    await again.auth.signInWithEmail(w.email, PASSWORD);
    const records = await storedMessages(again, chatId);
    await again.close();
    expect(records.find((r) => r["role"] === "ai")).toMatchObject({
      status: "loading",
      content: "",
    });
  });

  test("cancel shows every loading reply as cancelled; the records and late replies are left alone", async () => {
    const w = await workspace();
    w.pipeline.setComposerText("Count to three");
    const sending = w.pipeline.handleSend();
    await eventually(() => w.routes.calls.length === 10, "asked");
    const chatId = w.store.getState().activeChatId!;
    await eventually(
      () => w.lines.some((l) => l.startsWith("SEND STEP 15 END")),
      "placeholders stored",
    );
    w.routes.calls[0]!.answer("one, two, three");
    await eventually(
      () => shown(w).find((m) => m.persona === "flash")?.status === "done",
      "flash answered",
    );

    w.pipeline.cancel();
    expect(w.pipeline.getState().typing).toBe(false);
    const cancelled = shown(w).filter((m) => m.content === CANCELLED_REPLY);
    expect(cancelled).toHaveLength(9);
    expect(shown(w).find((m) => m.persona === "flash")?.content).toBe(
      "one, two, three",
    );

    w.routes.calls.slice(1).forEach((call) => call.answer("too late"));
    await sending;
    expect(shown(w).some((m) => m.content === "too late")).toBe(false);
    // Flash's reply is written in the background once it shows.
    await eventually(
      () =>
        w.lines.some(
          (l) => l.startsWith("SEND STEP 16.1 END") && l.endsWith("(flash)"),
        ),
      "flash's reply stored",
    );
    const records = await storedMessages(w.client, chatId);
    const ai = records.filter((r) => r["role"] === "ai");
    expect(ai.filter((r) => r["status"] === "loading")).toHaveLength(9);
    expect(ai.some((r) => r["content"] === "too late")).toBe(false);
    expect(w.lines.some((l) => l.startsWith("SEND STEP 17"))).toBe(false);
  });

  test("retry asks one persona again with the prompt's send id and document text", async () => {
    const w = await workspace();
    w.routes.answerAll((call) => `${call.persona} v1`);
    w.selection.current = { selected: "deepseek", singleMode: true };
    w.pipeline.setPendingAttachment({
      type: "document",
      name: "notes.txt",
      size: 9,
      previewUrl: "blob:notes",
      extractedText: "Doc body",
    });
    await w.pipeline.handleSend("Summarise my notes");
    const chatId = w.store.getState().activeChatId!;
    const [user, reply] = shown(w);
    expect(user!.attachment).toEqual({
      type: "document",
      name: "notes.txt",
      size: 9,
      previewUrl: "blob:notes",
      extractedText: "Doc body",
    });

    w.routes.manual();
    const retrying = w.pipeline.handleRetry(reply!.id, "deepseek");
    await eventually(() => w.routes.calls.length === 2, "asked again");
    expect(shown(w).find((m) => m.id === reply!.id)?.status).toBe("loading");
    expect(w.pipeline.getState().typing).toBe(true);
    const call = w.routes.calls[1]!;
    expect(call.prompt).toBe("Summarise my notes");
    expect(call.settings.requestId).toBe(user!.requestId);
    expect(call.media).toMatchObject({
      type: "document",
      extractedText: "Doc body",
    });
    expect(call.history).toEqual([
      { role: "user", parts: [{ text: "Summarise my notes" }] },
    ]);

    call.answer("deepseek v2");
    await retrying;
    expect(shown(w).find((m) => m.id === reply!.id)).toMatchObject({
      status: "done",
      content: "deepseek v2",
    });
    await eventually(
      () => w.lines.includes("handleRetry update succeeded"),
      "record updated",
    );
    const records = await storedMessages(w.client, chatId);
    expect(records[1]).toMatchObject({
      content: "deepseek v2",
      status: "done",
    });
    expect(records[0]!["attachment"]).toEqual(user!.attachment);
  });

  test("Ghost mode never reaches the store and returns to the open conversation", async () => {
    const w = await workspace();
    w.routes.answerAll((call) => `${call.persona} whispers`);
    w.selection.current = { selected: "flash", singleMode: true };
    await w.pipeline.handleSend("A stored prompt");
    const stored = w.store.getState().activeChatId!;

    w.pipeline.setTemporaryMode(true);
    expect(w.store.getState().activeChatId).toBeNull();
    w.selection.current = { selected: "flash", singleMode: false };
    await w.pipeline.handleSend("A ghost prompt");
    const ghost = w.pipeline.getState().temporaryMessages;
    expect(ghost).toHaveLength(11);
    expect(ghost.filter((m) => m.status === "done")).toHaveLength(10);
    expect(w.pipeline.displayedMessages()).toBe(ghost);

    // Retry inside Ghost mode stays in the Ghost list too.
    w.routes.answerAll(() => "second whisper");
    await w.pipeline.handleRetry(ghost[3]!.id, ghost[3]!.persona!);
    expect(w.pipeline.getState().temporaryMessages[3]!.content).toBe(
      "second whisper",
    );

    await w.client.db.waitForPendingWrites();
    const chats = await w.client.db.getDocs(
      { collection: "chats", where: [{ field: "userId", value: w.uid }] },
      "server",
    );
    expect(chats.docs.map((d) => d.id)).toEqual([stored]);
    expect(await storedMessages(w.client, stored)).toHaveLength(2);

    w.pipeline.setTemporaryMode(false);
    expect(w.store.getState().activeChatId).toBe(stored);
    w.pipeline.setTemporaryMode(true);
    expect(w.pipeline.getState().temporaryMessages).toEqual([]);
  });

  test("going home closes a chaos conversation and leaves Ghost mode", async () => {
    const w = await workspace();
    await w.pipeline.createNewChat(undefined, true);
    expect(w.pipeline.getState().chaosMode).toBe(true);
    w.pipeline.goHome();
    expect(w.tabs.at(-1)).toBe("home");
    expect(w.store.getState().activeChatId).toBeNull();
    expect(w.pipeline.getState().chaosMode).toBe(false);

    await w.pipeline.createNewChat();
    w.pipeline.setTemporaryMode(true);
    w.pipeline.goHome();
    expect(w.pipeline.getState().temporaryMode).toBe(false);
    expect(w.store.getState().activeChatId).toBeNull();
  });

  test("a location prompt without map permission asks no model and stores the permission answer", async () => {
    const w = await workspace();
    w.maps.allowed = false;
    w.pipeline.setComposerText("what is the best restaurant in this town");
    await w.pipeline.handleSend();
    expect(w.routes.calls).toEqual([]);
    expect(w.pipeline.getState()).toMatchObject({
      typing: false,
      composerText: "",
    });
    const chatId = w.store.getState().activeChatId!;
    const records = await storedMessages(w.client, chatId);
    expect(records).toHaveLength(11);
    expect(records[0]).not.toHaveProperty("requestId");
    expect(
      records
        .slice(1)
        .map((r) => r["persona"])
        .sort(),
    ).toEqual([...PERSONA_ORDER].sort());
    expect(records[1]).toMatchObject({
      content: PERMISSION_REPLY,
      status: "done",
      errorInfo: { type: "permission", message: "Permission Required" },
    });
    const chat = await chatDoc(w, chatId);
    expect(
      (chat.get("updatedAt") as Timestamp).isEqual(
        chat.get("createdAt") as Timestamp,
      ),
    ).toBe(true);

    // "nearest park" reads as a film title, so the personas are asked.
    w.routes.answerAll(() => "a park");
    await w.pipeline.handleSend("nearest park", undefined, true, "flash");
    expect(w.routes.calls).toHaveLength(1);
  });

  test("a smart card answer stores the prompt and one card message in one batch", async () => {
    const w = await workspace({
      seams: {
        detectSmartCard: (prompt) =>
          prompt.startsWith("calc ") ? { type: "calculator" } : null,
      },
    });
    await w.pipeline.handleSend("calc 5 times 3");
    expect(w.routes.calls).toEqual([]);
    const chatId = w.store.getState().activeChatId!;
    const records = await storedMessages(w.client, chatId);
    expect(records.map((r) => [r["role"], r["content"]])).toEqual([
      ["user", "calc 5 times 3"],
      ["ai", "[SMART_CARD]"],
    ]);
    expect(records[0]!["requestId"]).toBe(records[1]!["requestId"]);

    // With the skip-card flag the same prompt goes to the personas.
    w.routes.answerAll(() => "15");
    await w.pipeline.handleSend("calc 5 times 3", chatId, false, "flash", true);
    expect(w.routes.calls).toHaveLength(10);
  });
});
