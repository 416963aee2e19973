// A member chats in Chromium against the real API service, the real
// account and document service and the provider fakes: ten personas answer
// side by side, the conversation survives a reload, one persona is retried,
// a single persona answers alone, and a failing provider shows its fallback.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import {
  bundleCloudClient,
  chatCompletion,
  loadCloudClient,
  PERSONAS,
  PERSONA_FAKE,
  root,
  scriptProvider,
  sendPrompt,
  servicePerFile,
  startSite,
} from "./support/index.mjs";

const artifacts = path.join(root, "build/test-artifacts");
// Some providers write their replies slower than others, so the cards fill
// in out of order (every persona of a turn streams on one request).
const SLOW_REPLIES = {
  gemini: { texts: ["Hello ", "from ", "Gemini"], delayMs: 400 },
  openai: { texts: ["Reply ", "from ", "OpenAI"], delayMs: 150 },
  anthropic: { texts: ["Claude ", "here"], delayMs: 0 },
};

let services;
let clientScript;
let context;
let page;

servicePerFile(
  () => startSite({ providers: true }),
  async (running) => {
    services = running.service;
    clientScript = await bundleCloudClient();
    context = await running.browser.newContext({
      viewport: { width: 1440, height: 1000 },
    });
    await services.connect(context);
    page = await context.newPage();
  },
);

const cards = () =>
  page.$$eval("[data-reply-card]", (all) =>
    all.map((card) => ({
      persona: card.getAttribute("data-persona"),
      status: card.getAttribute("data-status"),
      text: card.textContent,
    })),
  );

/** The last turn's cards once it holds `personas` and none of them is loading. */
async function settledTurn(personas) {
  await page.waitForFunction((expected) => {
    const turns = document.querySelectorAll('section[aria-label="Replies"]');
    const last = turns[turns.length - 1];
    if (!last || last.querySelector('[data-status="loading"]')) return false;
    const shown = Array.from(last.querySelectorAll("[data-reply-card]"), (c) =>
      c.getAttribute("data-persona"),
    );
    return shown.join() === expected.join();
  }, personas);
  return page.$$eval('section[aria-label="Replies"]', (turns) =>
    Array.from(turns.at(-1).querySelectorAll("[data-reply-card]")).map(
      (card) => ({
        persona: card.getAttribute("data-persona"),
        text: card.textContent,
      }),
    ),
  );
}

const send = (prompt) => sendPrompt(page, prompt);

test("a new member signs up and opens the workspace", async () => {
  await page.goto(`${services.url}/app`);
  await loadCloudClient(page, clientScript);
  await page.evaluate(async () => {
    const client = glimmetCloudTest.open();
    const { user } = await client.auth.signUpWithEmail(
      "chatter@example.test",
      "correct horse 42",
    );
    await client.auth.updateProfile({ displayName: "Ada Lovelace" });
    // A verified adult who has seen the introduction, on a laptop.
    localStorage.setItem(`glimmet_den_age_verified_${user.uid}`, "true");
    localStorage.setItem(`glimmet_den_user_dob_${user.uid}`, "1990-05-17");
    localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
    localStorage.setItem("glimmet_den_device_type", "laptop");
    localStorage.setItem("glimmet_den_single_mode", "false");
  });
  await page.reload();
  await page.getByLabel("Message").waitFor();
  assert.equal(await page.getByPlaceholder("Talk to the bug...").count(), 1);
  assert.match(await page.textContent("[data-area]"), /Welcome Ada/);
});

test("ten personas answer side by side, filling in as they arrive", async () => {
  for (const persona of PERSONAS) {
    const order = SLOW_REPLIES[PERSONA_FAKE[persona]];
    if (!order) continue;
    const response = await fetch(
      `${services.controlUrl}/script/${PERSONA_FAKE[persona]}`,
      { method: "POST", body: JSON.stringify({ stream: order }) },
    );
    assert.equal(response.status, 200);
  }
  const prompt = "What is the best way to learn the piano quickly?";
  await send(prompt);
  await page.waitForSelector("[data-user-message]");
  assert.equal(await page.textContent("[data-user-message]"), prompt);

  // Some cards are done while others still wait.
  await page.waitForFunction(
    () =>
      document.querySelectorAll('[data-reply-card][data-status="done"]')
        .length > 0 &&
      document.querySelectorAll('[data-reply-card][data-status="loading"]')
        .length > 0,
  );
  const turn = await settledTurn(PERSONAS);
  await page.screenshot({
    path: path.join(mkdirOnce(), "chat-browser.png"),
    fullPage: true,
    animations: "disabled",
  });
  assert.deepEqual(
    turn.map((c) => c.persona),
    PERSONAS,
  );
  const byPersona = Object.fromEntries(turn.map((c) => [c.persona, c.text]));
  assert.match(byPersona.flash, /Hello from Gemini/);
  assert.match(byPersona.claude, /Claude here/);
  assert.match(byPersona.chatgpt, /Reply from/);
  const sidebar = page.getByRole("navigation", { name: "Conversations" });
  await sidebar.getByText(`${prompt.slice(0, 30)}...`).waitFor();
});

test("the conversation is still there after a reload", async () => {
  await page.reload();
  await page.waitForSelector("[data-user-message]");
  const turn = await settledTurn(PERSONAS);
  assert.deepEqual(
    turn.map((c) => c.persona),
    PERSONAS,
  );
  assert.match(turn.find((c) => c.persona === "claude").text, /Claude here/);
});

test("one persona is asked again", async () => {
  await scriptProvider(
    services.controlUrl,
    "xai",
    200,
    chatCompletion("Grok thought it over again."),
  );
  const grok = page.locator('[data-reply-card][data-persona="grok"]').last();
  await grok.hover();
  await grok.getByRole("button", { name: "Retry Response" }).click();
  await grok.getByText("Grok thought it over again.").waitFor();
  const others = (await cards()).filter((c) => c.persona !== "grok");
  assert.ok(
    others.every(
      (c) => c.status === "done" && !c.text.includes("Grok thought"),
    ),
  );
});

test("single-persona mode asks the chosen persona alone", async () => {
  await page.getByRole("button", { name: "Switch to Single-Persona" }).click();
  await page
    .getByRole("group", { name: "Persona" })
    .getByRole("button", { name: "Claude" })
    .click();
  await send("Write one line about tea.");
  await page.waitForFunction(
    () =>
      document.querySelectorAll('section[aria-label="Replies"]').length === 2,
  );
  const turn = await settledTurn(["claude"]);
  assert.deepEqual(
    turn.map((c) => c.persona),
    ["claude"],
  );
  assert.match(turn[0].text, /Claude here/);
});

test("a long reply is clipped to five lines and opens in the preview", async () => {
  const geminiReply = (text) => ({
    candidates: [
      {
        content: { role: "model", parts: [{ text }] },
        finishReason: "STOP",
        index: 0,
      },
    ],
  });
  const lines = (n) =>
    Array.from({ length: n }, (_, i) => `line ${i + 1}`).join("\n");
  await page
    .getByRole("group", { name: "Persona" })
    .getByRole("button", { name: "Flash" })
    .click();
  const clippedAfter = async (count, prompt) => {
    await scriptProvider(
      services.controlUrl,
      "gemini",
      200,
      geminiReply(lines(count)),
    );
    await send(prompt);
    await page.waitForFunction(
      (text) =>
        Array.from(document.querySelectorAll("[data-user-message]")).some(
          (m) => m.textContent === text,
        ),
      prompt,
    );
    await settledTurn(["flash"]);
    const card = page.locator('[data-reply-card][data-persona="flash"]').last();
    await card.getByText(`line ${count}`).waitFor({ state: "attached" });
    return card;
  };

  const five = await clippedAfter(5, "Five lines please.");
  assert.equal(
    await five.locator("[data-clipped]").getAttribute("data-clipped"),
    "false",
  );
  assert.equal(
    await five.getByRole("button", { name: "Expand Preview" }).count(),
    0,
  );

  const six = await clippedAfter(6, "Six lines please.");
  assert.equal(
    await six.locator("[data-clipped]").getAttribute("data-clipped"),
    "true",
  );
  await six.getByRole("button", { name: "Expand Preview" }).click();
  const preview = page.getByRole("dialog", { name: "AI Response Preview" });
  await preview.getByText("line 6").waitFor();
  await preview.getByRole("button", { name: "Close preview" }).click();
  await preview.waitFor({ state: "detached" });
});

test("a failing provider shows the persona's fallback text", async () => {
  await scriptProvider(services.controlUrl, "anthropic", 529, {
    type: "error",
    error: { type: "overloaded_error", message: "Overloaded" },
  });
  await scriptProvider(services.controlUrl, "gemini", 503, {
    error: {
      code: 503,
      message: "The model is overloaded.",
      status: "UNAVAILABLE",
    },
  });
  await page
    .getByRole("group", { name: "Persona" })
    .getByRole("button", { name: "Claude" })
    .click();
  await send("Are you there?");
  await page.waitForFunction(
    () =>
      document.querySelectorAll('section[aria-label="Replies"]').length === 5,
  );
  const turn = await settledTurn(["claude"]);
  assert.deepEqual(
    turn.map((c) => c.persona),
    ["claude"],
  );
  assert.match(turn[0].text, /Claude is carefully choosing the perfect words/);
  assert.doesNotMatch(turn[0].text, /isDevDebug|Claude here/);
});

function mkdirOnce() {
  mkdirSync(artifacts, { recursive: true });
  return artifacts;
}
