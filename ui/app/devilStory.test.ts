// @vitest-environment node
// The devil-mode story through the real send pipeline and the real cloud
// service: scripted turns ask no model and are stored, the story's own
// replies join the open conversation, its effects run once per turn
// whichever personas answer, and Ghost turns keep to the Ghost list.
import { describe, expect, test } from "vitest";
import { cloudPerFile } from "../foundation/cloud/testing/cloudPerFile.ts";
import { memoryStorage } from "../foundation/cloud/testing/fixtures.ts";
import { PERSONA_ORDER } from "../conversation/personas/personaTable.ts";
import {
  storedMessages,
  workspacesOn,
  type Workspace,
} from "../conversation/send/testing/harness.ts";
import { devilPipelineSeams } from "../devil/seams.ts";
import { OBJECTIVES, STEP_ONE_REPLIES } from "../devil/state.ts";
import {
  CORRUPTION_TEXT,
  DECAY_TEXT,
  LOYALTY_TEXT,
  questText,
} from "../devil/texts.ts";
import {
  ALL_WARES,
  gameWith,
  manualClock,
} from "../devil/testing/gameFixture.ts";

const cloud = cloudPerFile();
const workspace = workspacesOn(cloud);

/** A quick reply's send: past card detection, as the composer sends it. */
const quickReply = (w: Workspace, text: string) =>
  w.pipeline.handleSend(text, undefined, undefined, undefined, true);

async function devilWorkspace() {
  const time = manualClock();
  const { game } = gameWith({ clock: time.clock, storage: memoryStorage() });
  const w = await workspace({ seams: devilPipelineSeams(game) });
  game.switchOn();
  return { w, game, time };
}

/** The conversation's stored messages once there are `count` of them. */
async function storedOnce(
  client: Parameters<typeof storedMessages>[0],
  chatId: string,
  count: number,
) {
  // A turn's writes commit in the background.
  await client.db.waitForPendingWrites();
  for (let i = 0; i < 200; i++) {
    const stored = await storedMessages(client, chatId);
    if (stored.length >= count) return stored;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`never stored ${count} messages`);
}

const contents = (messages: readonly { persona?: string; content: string }[]) =>
  Object.fromEntries(messages.map((m) => [m.persona ?? "user", m.content]));

describe("devil-mode story", { timeout: 30_000 }, () => {
  test("from New Chat to Thinking's mark: scripted turns are stored, the loyalty reply joins the conversation", async () => {
    const { w, game, time } = await devilWorkspace();
    await w.pipeline.createNewChat();
    expect(game.get()).toMatchObject({
      step: 1,
      quickReplies: STEP_ONE_REPLIES,
    });
    const chatId = w.store.getState().activeChatId!;

    await quickReply(w, "What happened here?");
    expect(w.routes.calls).toEqual([]);
    const turn = w.store.getState().messages;
    expect(turn.map((m) => m.persona ?? "user")).toEqual([
      "user",
      ...PERSONA_ORDER,
    ]);
    expect(contents(turn)).toMatchObject({
      flash: "everything is breaking.",
      thinking: DECAY_TEXT,
      claude: "",
    });
    expect(game.get().objective).toBe(OBJECTIVES.consensus);
    time.advance(2_000);
    expect(game.get()).toMatchObject({
      objective: OBJECTIVES.accept,
      quickReplies: ["Ok", "No thanks, I can control things on my own"],
    });

    await quickReply(w, "Ok");
    expect(w.routes.calls).toEqual([]);
    expect(w.selection.current).toEqual({
      selected: "thinking",
      singleMode: true,
    });
    const [user, reply] = w.store.getState().messages.slice(-2);
    expect(user).toMatchObject({ role: "user", content: "Ok" });
    expect(reply).toMatchObject({
      role: "ai",
      persona: "thinking",
      status: "done",
      content: LOYALTY_TEXT,
      requestId: user!.requestId,
    });
    const stored = await storedOnce(w.client, chatId, 13);
    expect(stored.find((m) => m["content"] === LOYALTY_TEXT)).toMatchObject({
      persona: "thinking",
      status: "done",
    });

    // Step 3 with the Mark: Thinking counts the emeralds, without a model.
    await w.pipeline.handleSend("What now?");
    expect(w.routes.calls).toEqual([]);
    expect(w.store.getState().messages.at(-1)).toMatchObject({
      persona: "thinking",
      content: questText(0),
    });

    // The core's corruption speaks into the open conversation.
    game.restore({
      ...game.get(),
      step: 5,
      nodeOpen: true,
      wares: ALL_WARES,
    });
    game.exitNode();
    time.advance(1_000);
    expect(w.store.getState().messages.at(-1)).toMatchObject({
      persona: "thinking",
      content: CORRUPTION_TEXT,
      status: "done",
    });

    game.switchOff("eye");
    expect(w.selection.current.singleMode).toBe(false);
  });

  test("with single-persona mode on another persona the story still moves on", async () => {
    const { w, game, time } = await devilWorkspace();
    await w.pipeline.createNewChat();
    w.selection.current = { selected: "claude", singleMode: true };
    await quickReply(w, "What happened here?");
    expect(w.routes.calls).toEqual([]);
    expect(w.store.getState().messages.at(-1)).toMatchObject({
      persona: "claude",
      content: "",
      status: "done",
    });
    time.advance(2_000);
    expect(game.get().objective).toBe(OBJECTIVES.accept);
  });

  test("in Ghost mode the story's replies go to the Ghost list and nothing is stored", async () => {
    const { w, game, time } = await devilWorkspace();
    await w.pipeline.createNewChat();
    w.pipeline.setTemporaryMode(true);
    await quickReply(w, "What happened here?");
    time.advance(2_000);
    await w.pipeline.handleSend("ok");
    const ghost = w.pipeline.getState().temporaryMessages;
    expect(ghost.slice(-2)).toMatchObject([
      { role: "user", content: "ok" },
      { persona: "thinking", content: LOYALTY_TEXT, status: "done" },
    ]);
    expect(w.store.getState().messages).toEqual([]);
    // The persistent-only quest row does not answer a Ghost turn.
    w.routes.answerAll(() => "model reply");
    await w.pipeline.handleSend("What now?");
    expect(w.routes.calls.map((c) => c.persona)).toEqual(["thinking"]);
    expect(game.get().step).toBe(3);
  });
});
