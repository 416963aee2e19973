// Tool cards in Chromium against the real API service, the real account and
// document service and the provider fakes: a member signs up through the
// form, card prompts show their cards in place of the ten replies, Ask the
// Army brings the personas in, the same prompt in a second conversation
// keeps its card, a reload rebuilds every card, and the help tab explains
// the cards.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import {
  fillSignUp,
  heading,
  PERSONAS,
  profilePastFirstStart,
  root,
  servicePerFile,
  startSite,
  terms,
  passAgeGate,
  sendPrompt,
} from "./support/index.mjs";

const artifacts = path.join(root, "build/test-artifacts");
// The first conversation's card turns: each prompt, then its card.
const FIRST_CARD_TURNS = [
  "calc 2+2*3",
  "Calculator",
  "calc x^2 - 5x + 6 = 0",
  "Calculator",
  "time tokyo",
  "Time",
  "time la",
  "Time",
];
// Loading a card body or a reply can take a while on a busy machine.
const SLOW = { timeout: 60_000 };

let services;
let page;

servicePerFile(
  () => startSite({ providers: true }),
  async (running) => {
    services = running.service;
    const context = await profilePastFirstStart(running.browser, {
      viewport: { width: 1440, height: 1000 },
      timezoneId: "UTC",
    });
    // All ten personas answer Ask the Army.
    await context.addInitScript(() =>
      localStorage.setItem("glimmet_den_single_mode", "false"),
    );
    await services.connect(context);
    page = await context.newPage();
    page.setDefaultTimeout(SLOW.timeout);
    mkdirSync(artifacts, { recursive: true });
  },
);

const send = (prompt) => sendPrompt(page, prompt);

/** What the conversation shows, turn by turn: prompts, cards and replies. */
const shownTurns = () =>
  page.$$eval("[data-turns] > *", (nodes) =>
    nodes.map((node) => {
      if (node.matches("[data-user-message]"))
        return { prompt: node.textContent };
      const card = node.querySelector("[data-smart-card]");
      if (card)
        return {
          card: card.getAttribute("data-smart-card"),
          text: card.textContent,
        };
      return {
        replies: Array.from(node.querySelectorAll("[data-reply-card]"), (c) =>
          c.getAttribute("data-persona"),
        ),
        reopen: !!node
          .querySelector("button")
          ?.textContent?.includes("Open Smart Card"),
        text: node.textContent,
      };
    }),
  );

/** The card drawn for the last turn, once its body shows `expected`. */
async function lastCard(type, expected) {
  const card = page.locator(`[data-smart-card="${type}"]`).last();
  await card.getByText(expected).first().waitFor(SLOW);
  return card;
}

const cardTurnCount = () => page.locator("[data-user-message]").count();

test("a new member signs up through the form", async () => {
  await page.goto(`${services.url}/app`);
  await heading(page, "Join the Swarm").waitFor();
  await terms(page).check();
  await fillSignUp(page, {
    name: "Ada Lovelace",
    email: "cards@example.test",
    password: "correct horse 42",
  });
  await passAgeGate(page);
  await page.getByLabel("Message").waitFor();
  assert.match(await page.textContent("[data-area]"), /Welcome Ada/);
});

test("card prompts show their cards in place of the ten replies", async () => {
  await send("calc 2+2*3");
  const sum = await lastCard("Calculator", "= 8");
  assert.match(await sum.textContent(), /Glimmet Math Solver/);
  assert.match(await sum.textContent(), /Mathematical Input2\+2\*3/);
  await sum.getByRole("button", { name: "Show Steps" }).click();
  await sum.getByText("Mathematical Steps").waitFor();
  assert.match(await sum.textContent(), /\[8\]\s+Calculated result = 8/);

  await send("calc x^2 - 5x + 6 = 0");
  await lastCard("Calculator", "= x = 2 or x = 3");

  await send("time tokyo");
  const tokyo = await lastCard("Time", "Tokyo, Japan");
  assert.match(
    await tokyo.textContent(),
    /Time difference: Tokyo, Japan is 9 hours ahead of you\./,
  );
  // The clock turns over by itself.
  const remote = tokyo.locator('[data-clock-box="remote"]');
  const first = await remote.textContent();
  await page.waitForFunction(
    (before) =>
      Array.from(document.querySelectorAll('[data-clock-box="remote"]')).at(-1)
        ?.textContent !== before,
    first,
  );

  await send("time la");
  const la = await lastCard("Time", "Los Angeles, USA");
  assert.match(await la.textContent(), /[78] hours behind you/);
  await la.getByRole("button", { name: "Compare World Zones" }).click();
  const comparisons = la.getByRole("region", {
    name: "Cross-Zone Comparisons",
  });
  await comparisons.getByText("Tokyo").waitFor();

  assert.equal(await cardTurnCount(), 4);
  const turns = await shownTurns();
  assert.deepEqual(
    turns.map((t) => t.card ?? t.prompt ?? "replies"),
    FIRST_CARD_TURNS,
  );
  assert.equal(await page.locator("[data-reply-card]").count(), 0);
  assert.doesNotMatch(await page.textContent("[data-area]"), /\[SMART_CARD\]/);
  await page.screenshot({
    path: path.join(artifacts, "tool-cards-browser.png"),
    fullPage: true,
    animations: "disabled",
  });
});

test("Ask the Army sends the card's prompt to every persona", async () => {
  const tokyo = page.locator('[data-smart-card="Time"]').first();
  await tokyo.getByRole("button", { name: "🪖 Ask the Army" }).click();
  await page.waitForFunction(
    (count) => {
      const replies = document.querySelectorAll("[data-reply-card]");
      return (
        replies.length === count &&
        !document.querySelector('[data-reply-card][data-status="loading"]')
      );
    },
    PERSONAS.length,
    SLOW,
  );
  const turns = await shownTurns();
  const army = turns.at(-1);
  assert.deepEqual(army.replies, PERSONAS);
  assert.equal(army.reopen, true);
  assert.match(army.text, /Claude here/);
  assert.equal(turns.at(-2).prompt, "time tokyo");
  // The card turn itself keeps its card.
  assert.equal(turns[5].card, "Time");
  assert.doesNotMatch(army.text, /\[SMART_CARD\]/);
});

test("the same prompt in a second conversation shows its card", async () => {
  await page.getByRole("button", { name: "+ New Chat" }).click();
  await page.waitForFunction(
    () => !document.querySelector("[data-user-message]"),
  );
  await send("time tokyo");
  await lastCard("Time", "Tokyo, Japan");
  const turns = await shownTurns();
  assert.deepEqual(
    turns.map((t) => t.card ?? t.prompt ?? "replies"),
    ["time tokyo", "Time"],
  );
  assert.doesNotMatch(await page.textContent("[data-area]"), /\[SMART_CARD\]/);
});

test("Open Smart Card shows the card again, and a reload rebuilds every card", async () => {
  const sidebar = page.getByRole("navigation", { name: "Conversations" });
  await sidebar
    .getByRole("button", { name: "calc 2+2*3", exact: true })
    .click();
  await page.getByRole("button", { name: "🃏 Open Smart Card" }).waitFor();
  await page.getByRole("button", { name: "🃏 Open Smart Card" }).click();
  await page.waitForFunction(
    () => document.querySelectorAll('[data-smart-card="Time"]').length === 3,
  );
  assert.equal(await page.locator("[data-reply-card]").count(), 0);

  await page.reload();
  await page.getByLabel("Message").waitFor();
  await lastCard("Time", "Tokyo, Japan");
  await page
    .locator('[data-smart-card="Calculator"]')
    .getByText("= 8")
    .waitFor();
  const turns = await shownTurns();
  assert.deepEqual(
    turns.map((t) => t.card ?? t.prompt ?? "replies"),
    [...FIRST_CARD_TURNS, "time tokyo", "Time"],
  );
});

test("the help tab explains the cards", async () => {
  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("tab", { name: "Help & Guide Center" }).click();
  const panel = page.getByRole("tabpanel");
  await panel.getByText("HOW SMART CARDS WORK").waitFor(SLOW);
  const text = await panel.textContent();
  assert.match(text, /ONLY when the FIRST WORD/);
  assert.match(text, /CalculatorKeyword: calcExample: calc 15% of 200/);
  assert.match(text, /TimeKeyword: timeExample: time in tokyo/);
  await panel.getByRole("button", { name: /TROUBLESHOOTING/ }).click();
  await panel.getByText("An AI is stuck generating:").waitFor();
  assert.equal(await panel.getByText("HOW SMART CARDS WORK").count(), 1);
  assert.equal(await panel.getByText("ONLY when the FIRST WORD").count(), 0);
  await page.screenshot({
    path: path.join(artifacts, "tool-cards-help.png"),
    animations: "disabled",
  });
  await panel.getByRole("button", { name: "Open Feedback Form" }).click();
  await page
    .getByRole("tab", { name: "Feedback & Bug Reports", selected: true })
    .waitFor();
});
