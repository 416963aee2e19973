// @vitest-environment node
// Turns sent while the service is away, against the real cloud service that
// the tests stop and start again: kept on the device across a reload, sent
// once when the service answers, never twice, and dropped by a stop.
import { describe, expect, test } from "vitest";
import { cloudPerFile } from "../../../foundation/cloud/testing/cloudPerFile.ts";
import {
  ACCOUNT_KEYS,
  readKey,
  writeKey,
} from "../../../foundation/storage/localKeys.ts";
import { PERSONA_ORDER } from "../../personas/personaTable.ts";
import { messagePath } from "../../store/records.ts";
import { createConnectionGate } from "../connectionGate.ts";
import {
  eventually,
  reopenedOn,
  storedMessages,
  workspacesOn,
  type Workspace,
} from "../testing/harness.ts";

const cloud = cloudPerFile();
const workspace = workspacesOn(cloud);
const reopened = reopenedOn(cloud);

const kept = (w: Workspace) =>
  readKey(ACCOUNT_KEYS.heldSends(w.uid), w.device.storage) as {
    sendId: string;
    replies: unknown[];
  }[];

/** Sends `prompt` with the service stopped; resolves once the turn is shown. */
async function sendWhileAway(w: Workspace, prompt: string) {
  w.pipeline.setComposerText(prompt);
  const sending = w.pipeline.handleSend();
  await eventually(
    () => w.store.getState().messages.some((m) => m.content === prompt),
    "the turn shown",
  );
  await eventually(() => kept(w).length === 1, "the turn kept on the device");
  return { sending, chatId: w.store.getState().activeChatId! };
}

describe("turns sent while the service is away", { timeout: 60_000 }, () => {
  test("survive a reload while still away and go out once the service answers", async () => {
    const gate = createConnectionGate();
    const page = await workspace({ gate });
    await cloud.service.stop();
    gate.set(false);
    const { chatId } = await sendWhileAway(page, "Sent before the reload");
    expect(page.routes.calls).toEqual([]);
    const sendId = kept(page)[0]!.sendId;
    expect(kept(page)[0]!.replies).toHaveLength(PERSONA_ORDER.length);
    await page.close();

    // The next page believes itself online until told otherwise, as the
    // window does at start: its first try finds no service and sends nothing.
    const nextGate = createConnectionGate();
    const next = await reopened(page, { gate: nextGate });
    await eventually(
      () => next.lines.some((l) => l.startsWith("Kept turn waits")),
      "the first try finding no service",
    );
    nextGate.set(false);
    expect(next.routes.calls).toEqual([]);
    expect(kept(next)).toHaveLength(1);

    await cloud.service.restart();
    nextGate.set(true);
    await eventually(
      () => next.routes.calls.length === PERSONA_ORDER.length,
      "every persona asked",
    );
    expect(next.routes.calls.map((c) => c.persona).sort()).toEqual(
      [...PERSONA_ORDER].sort(),
    );
    for (const call of next.routes.calls) {
      expect(call.prompt).toBe("Sent before the reload");
      expect(call.settings.requestId).toBe(sendId);
      expect(call.history).toEqual([
        { role: "user", parts: [{ text: "Sent before the reload" }] },
      ]);
    }
    expect(kept(next)).toEqual([]);
    expect(next.pipeline.getState().typing).toBe(true);
    next.routes.answerAll((call) => `${call.persona} is back`);
    await eventually(
      () => !next.pipeline.getState().typing,
      "the resumed turn done",
    );
    await next.client.db.waitForPendingWrites();
    const replies = (await storedMessages(next.client, chatId)).filter(
      (r) => r["role"] === "ai",
    );
    expect(replies).toHaveLength(PERSONA_ORDER.length);
    expect(
      replies.every(
        (r) =>
          r["status"] === "done" &&
          r["content"] === `${r["persona"]} is back` &&
          r["requestId"] === sendId,
      ),
    ).toBe(true);
    expect(page.routes.calls).toEqual([]);
  });

  test("two pages that both see the service return send each request once", async () => {
    const gate = createConnectionGate();
    const first = await workspace({ gate });
    first.selection.current = { selected: "claude", singleMode: true };
    await cloud.service.stop();
    gate.set(false);
    const { sending } = await sendWhileAway(first, "Asked from two windows");
    // A second window of the same account on the same device.
    const secondGate = createConnectionGate(false);
    const second = await reopened(first, { gate: secondGate });

    await cloud.service.restart();
    secondGate.set(true);
    gate.set(true);
    const calls = () => [...first.routes.calls, ...second.routes.calls];
    await eventually(() => calls().length === 1, "one request");
    calls()[0]!.answer("answered once");
    await sending;
    await eventually(
      () => !first.pipeline.getState().typing && kept(first).length === 0,
      "both windows settled",
    );
    await eventually(
      () => !second.pipeline.getState().typing,
      "the second window idle",
    );
    expect(calls()).toHaveLength(1);
    expect(calls()[0]!.persona).toBe("claude");
  });

  test("a reply answered meanwhile is not asked again, and a stop forgets the kept turn", async () => {
    const gate = createConnectionGate();
    const page = await workspace({ gate });
    await cloud.service.stop();
    gate.set(false);
    const { chatId } = await sendWhileAway(page, "Partly answered");
    const grok = page.store
      .getState()
      .messages.find((m) => m.persona === "grok")!;
    // One placeholder is filled meanwhile (written offline, queued).
    const grokPath = messagePath(chatId, grok.id);
    page.client.db
      .updateDoc(grokPath, { content: "grok answered", status: "done" })
      .catch(() => {});
    await expect
      .poll(async () =>
        (await page.client.db.getDoc(grokPath, "cache")).get("status"),
      )
      .toBe("done");
    // And one the device never kept (the window closed before it could).
    const pro = page.store
      .getState()
      .messages.find((m) => m.persona === "pro")!;
    page.client.db.deleteDoc(messagePath(chatId, pro.id)).catch(() => {});
    await expect
      .poll(() =>
        page.client.db
          .getDoc(messagePath(chatId, pro.id), "cache")
          .then((doc) => doc.exists()),
      )
      .toBe(false);
    await page.close();

    const nextGate = createConnectionGate(false);
    const next = await reopened(page, { gate: nextGate });
    await cloud.service.restart();
    nextGate.set(true);
    await eventually(
      () => next.routes.calls.length === PERSONA_ORDER.length - 1,
      "the waiting personas asked",
    );
    expect(next.routes.calls.map((c) => c.persona)).not.toContain("grok");
    next.routes.answerAll((call) => `${call.persona} ok`);
    await eventually(
      () => !next.pipeline.getState().typing,
      "resumed turn done",
    );

    // Stop while the turn waits: nothing is kept, nothing goes out later.
    await cloud.service.stop();
    nextGate.set(false);
    next.routes.manual();
    const asked = next.routes.calls.length;
    const stopped = await sendWhileAway(next, "Never mind");
    next.pipeline.cancel();
    expect(kept(next)).toEqual([]);
    await cloud.service.restart();
    nextGate.set(true);
    await stopped.sending;
    expect(next.routes.calls.length).toBe(asked);
    const flash = next.store
      .getState()
      .messages.filter((m) => m.persona === "flash");
    expect(flash.at(-1)?.content).toBe("Response cancelled.");
  });

  test("replies that arrive after the service went away end the turn at once; their writes follow", async () => {
    const gate = createConnectionGate();
    const page = await workspace({ gate });
    page.selection.current = { selected: "deepseek", singleMode: true };
    page.pipeline.setComposerText("Answered as the line drops");
    const sending = page.pipeline.handleSend();
    await eventually(() => page.routes.calls.length === 1, "deepseek asked");
    const chatId = page.store.getState().activeChatId!;
    await cloud.service.stop();
    page.routes.calls[0]!.answer("still shown");
    // Done for the person: the composer is free, nothing waits in a queue.
    await sending;
    expect(page.pipeline.getState().typing).toBe(false);
    expect(
      page.store.getState().messages.find((m) => m.persona === "deepseek"),
    ).toMatchObject({ content: "still shown", status: "done" });

    await cloud.service.restart();
    await page.client.db.waitForPendingWrites();
    const reply = (await storedMessages(page.client, chatId)).find(
      (r) => r["persona"] === "deepseek",
    );
    expect(reply).toMatchObject({ content: "still shown", status: "done" });
  });

  test("a kept turn whose records the closed page never stored is written again, shown offline and answered", async () => {
    const page = await workspace();
    const newId = (collection: string) =>
      page.client.db.newDocumentPath(collection).split("/").pop()!;
    const chatId = newId("chats");
    const [userMessageId, replyId] = [newId("m"), newId("m")];
    // What the earlier page kept on the device before it closed.
    writeKey(
      ACCOUNT_KEYS.heldSends(page.uid),
      [
        {
          chatId,
          sendId: "GD-4242",
          prompt: "Written again",
          userMessageId,
          history: [{ role: "user", parts: [{ text: "Written again" }] }],
          replies: [{ persona: "claude", messageId: replyId }],
          newChat: { title: "Written again", isChaos: false },
        },
      ],
      page.device.storage,
    );
    await page.close();
    await cloud.service.stop();

    const gate = createConnectionGate(false);
    const next = await reopened(page, { gate });
    const onDevice = (id: string) =>
      next.client.db
        .getDoc(messagePath(chatId, id), "cache")
        .then((doc) => doc.data())
        .catch(() => undefined);
    await expect
      .poll(() => onDevice(replyId))
      .toMatchObject({
        persona: "claude",
        status: "loading",
        requestId: "GD-4242",
      });
    expect(await onDevice(userMessageId)).toMatchObject({
      role: "user",
      content: "Written again",
    });
    await eventually(
      () => next.store.getState().chats.some((c) => c.id === chatId),
      "the conversation listed",
    );
    expect(next.routes.calls).toEqual([]);

    await cloud.service.restart();
    gate.set(true);
    await eventually(() => next.routes.calls.length === 1, "claude asked");
    expect(next.routes.calls[0]!.prompt).toBe("Written again");
    next.routes.calls[0]!.answer("claude answers");
    await eventually(() => !next.pipeline.getState().typing, "turn done");
    await next.client.db.waitForPendingWrites();
    expect(
      (await storedMessages(next.client, chatId)).map((r) => [
        r["role"],
        r["content"],
      ]),
    ).toEqual([
      ["user", "Written again"],
      ["ai", "claude answers"],
    ]);
  });
});
