// A member with a 300-turn conversation (ten replies a turn) opens it from
// the sidebar, scrolls to its first prompt and back with "Jump to latest",
// asks one persona again in an old turn and sends a prompt from there. Only
// the turns near the view are in the page, and the view stays where the
// member reads until their own prompt brings them to it.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  bundleCloudClient,
  chatCompletion,
  profilePastFirstStart,
  scriptProvider,
  sendPrompt,
  servicePerFile,
  signUpThroughForm,
  startSite,
  writeLongConversation,
} from "./support/index.mjs";

const TURNS = 300;
const question = (n) => `Question number ${n}: how does this work?`;

let services;
let page;

servicePerFile(
  () => startSite({ providers: true }),
  async (running) => {
    services = running.service;
    const context = await profilePastFirstStart(running.browser, {
      viewport: { width: 1440, height: 1000 },
    });
    await services.connect(context);
    page = await context.newPage();
  },
);

const area = () => page.locator('[data-area="conversation"]');
const prompt = (n) =>
  page.locator("[data-user-message]").filter({ hasText: question(n) });
const drawnTurns = () => page.locator('section[aria-label="Replies"]').count();
const card = (persona, turn) =>
  page
    .locator(`[data-reply-card][data-persona="${persona}"]`)
    .filter({ hasText: `${persona} on question ${turn}:` });

/** Two frames: what a scroll event set in motion has been drawn. */
const frames = () =>
  page.evaluate(
    () =>
      new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(resolve)),
      ),
  );

/** Wheels the conversation up, as a person does, until its first prompt shows. */
async function wheelToTop() {
  const box = await area().boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < 200; i++) {
    if (
      (await area().evaluate((el) => el.scrollTop)) === 0 &&
      (await prompt(0).isVisible())
    )
      return;
    await page.mouse.wheel(0, -20_000);
    await frames();
  }
  assert.fail("the first prompt never came into view");
}

test("a member opens a 300-turn conversation at its latest turn", async () => {
  await signUpThroughForm(page, services.url, {
    name: "Grace Hopper",
    email: "grace@example.test",
    password: "correct horse 42",
  });
  const written = await writeLongConversation(page, await bundleCloudClient(), {
    turns: TURNS,
  });
  assert.equal(written.read, TURNS * 11);
  await page
    .getByRole("navigation", { name: "Conversations" })
    .getByText("Long conversation")
    .click();
  await card("random", TURNS - 1).waitFor();
  await prompt(TURNS - 1).waitFor();
  assert.ok(await card("flash", TURNS - 1).isVisible());
  assert.ok((await drawnTurns()) < 20, "only turns near the view are drawn");
});

test("scrolling to the first prompt and back with Jump to latest", async () => {
  await wheelToTop();
  await card("random", 0).waitFor();
  assert.equal(
    await page
      .locator('[data-reply-card][data-status="done"]')
      .filter({ hasText: "on question 0:" })
      .count(),
    10,
  );
  assert.ok((await drawnTurns()) < 20);
  // Heights of the turns drawn on the way settle without moving the view.
  await frames();
  assert.equal(await area().evaluate((el) => el.scrollTop), 0);
  assert.ok(await prompt(0).isVisible());

  await page.getByRole("button", { name: /Jump to latest/ }).click();
  await card("random", TURNS - 1).waitFor();
  await page.waitForFunction(
    () => {
      const box = document.querySelector('[data-area="conversation"]');
      return box.scrollHeight - box.scrollTop - box.clientHeight < 2;
    },
    null,
    { polling: "raf" },
  );
  await page.getByRole("button", { name: /Jump to latest/ }).waitFor({
    state: "detached",
  });
  assert.ok(await prompt(TURNS - 1).isVisible());
});

test("one persona of an old turn is asked again where the member reads", async () => {
  await wheelToTop();
  await scriptProvider(
    services.controlUrl,
    "xai",
    200,
    chatCompletion("Grok thought it over again."),
  );
  const grok = card("grok", 1);
  await grok.hover();
  await grok.getByRole("button", { name: "Retry Response" }).click();
  const retried = page
    .locator('[data-reply-card][data-persona="grok"]')
    .filter({ hasText: "Grok thought it over again." });
  await retried.waitFor();
  assert.equal(await retried.count(), 1);
  // The answer went into turn 1, and the view stayed on it.
  assert.ok(
    await page
      .locator('section[aria-label="Replies"]')
      .filter({ has: card("flash", 1) })
      .filter({ has: retried })
      .isVisible(),
  );
  assert.ok(await prompt(1).isVisible());
  assert.ok(await card("grok", 2).isVisible());
});

test("a prompt sent from the first turns comes into view with its replies", async () => {
  await wheelToTop();
  await sendPrompt(page, "And one more question?");
  const sent = page
    .locator("[data-user-message]")
    .filter({ hasText: "And one more question?" });
  await sent.waitFor();
  assert.ok(await sent.isVisible());
  const replies = page
    .locator('section[aria-label="Replies"]')
    .filter({ has: page.locator('[data-reply-card][data-persona="flash"]') })
    .last();
  await page.waitForFunction(
    () => {
      const turns = document.querySelectorAll('section[aria-label="Replies"]');
      const last = turns[turns.length - 1];
      return (
        last?.querySelectorAll("[data-reply-card]").length === 10 &&
        !last.querySelector('[data-status="loading"]')
      );
    },
    null,
    { timeout: 30_000 },
  );
  assert.ok(await replies.isVisible());
  assert.ok(await sent.isVisible());
});

test("a reload reopens the long conversation at its latest turn", async () => {
  await page.reload();
  const latest = page
    .locator("[data-user-message]")
    .filter({ hasText: "And one more question?" });
  await latest.waitFor();
  await page.waitForFunction(
    () => {
      const box = document.querySelector('[data-area="conversation"]');
      return box && box.scrollHeight - box.scrollTop - box.clientHeight < 2;
    },
    null,
    { polling: "raf" },
  );
  assert.ok(await latest.isVisible());
  assert.ok((await drawnTurns()) < 20);
});
