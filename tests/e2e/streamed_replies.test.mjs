// A member sees replies as they are written, in Chromium against the real
// API service and the provider fakes: every persona's card shows its text
// while the provider still holds the rest back, then the whole reply; a
// reply that breaks off keeps its text, says why and is asked again; Stop
// ends the streams of the send at once.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  PERSONAS,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
  sendPrompt,
} from "./support/index.mjs";

let page;
let site;

servicePerFile(
  () => startSite({ providers: true }),
  async ({ browser, service }) => {
    site = service;
    ({ page } = await sitePage(browser, service, {
      viewport: { width: 1440, height: 1000 },
    }));
  },
);

// The fake behind each persona's route; Gemini answers four of them.
const FAKE = {
  flash: "gemini",
  pro: "gemini",
  thinking: "gemini",
  random: "gemini",
  chatgpt: "openai",
  copilot: "openai",
  deepseek: "deepseek",
  claude: "anthropic",
  llama: "groq",
  grok: "xai",
};

async function control(path, body) {
  const response = await fetch(`${site.controlUrl}${path}`, {
    method: "POST",
    ...(body ? { body: JSON.stringify(body) } : {}),
  });
  assert.equal(response.status, 200, path);
}
const stream = (fake, order) => control(`/script/${fake}`, { stream: order });
const release = (fake) => control(`/release/${fake}`);

const card = (persona) =>
  page.locator(`[data-reply-card][data-persona="${persona}"]`).last();

test("a new member signs up through the form", async () => {
  await signUpThroughForm(page, site.url, {
    name: "Ada Streamer",
    email: "streamer@example.test",
    password: "secret-pass-1",
  });
});

test("every persona's card shows its reply as it is written, then whole", async () => {
  // The page notes what each card shows while it is still loading: a
  // browser runs only a few requests to one origin at once, so the later
  // personas stream once the first have finished.
  await page.evaluate(() => {
    window.streamedSeen = {};
    new MutationObserver(() => {
      for (const live of document.querySelectorAll("[data-streaming]")) {
        const card = live.closest("[data-reply-card]");
        if (card?.getAttribute("data-status") !== "loading") continue;
        const persona = card.getAttribute("data-persona");
        window.streamedSeen[persona] ??= live.innerHTML;
      }
    }).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  });
  for (const persona of PERSONAS)
    await stream(FAKE[persona], {
      texts: ["**Streamed** for ", `${FAKE[persona]}, `, "then the rest"],
      delayMs: 150,
    });
  await sendPrompt(page, "Tell me a story as you write it");

  for (const persona of PERSONAS) {
    await card(persona)
      .and(page.locator('[data-status="done"]'))
      .getByText(`for ${FAKE[persona]}, then the rest`)
      .waitFor();
    assert.equal(await card(persona).locator("[data-streaming]").count(), 0);
  }
  const seen = await page.evaluate(() => window.streamedSeen);
  for (const persona of PERSONAS) {
    // Part of the reply, as Markdown, before the whole of it.
    assert.match(seen[persona] ?? "", /<strong>Streamed<\/strong>/, persona);
    assert.doesNotMatch(seen[persona], /then the rest/, persona);
  }
});

test("a reply that breaks off keeps its text, says why, and is asked again", async () => {
  await page.getByRole("button", { name: "Switch to Single-Persona" }).click();
  await page
    .getByRole("group", { name: "Persona" })
    .getByRole("button", { name: "Claude" })
    .click();
  await stream("anthropic", {
    texts: ["Half of ", "a thought"],
    error: { type: "overloaded_error", message: "Overloaded" },
  });
  await sendPrompt(page, "Think aloud about tea");
  const claude = card("claude");
  await claude.and(page.locator('[data-failed="true"]')).waitFor();
  assert.match(await claude.textContent(), /Half of a thought/);
  const notice = claude.locator("[data-failure-notice]");
  assert.match(await notice.textContent(), /The reply broke off: Overloaded\./);

  await notice.getByRole("button", { name: "Retry Response" }).click();
  await claude
    .and(page.locator('[data-status="done"]'))
    .getByText("Claude here")
    .waitFor();
  assert.equal(await claude.locator("[data-failure-notice]").count(), 0);
});

test("Stop ends the send's streams at once", async () => {
  await stream("anthropic", { texts: ["Counting: one, ", "two"], hold: true });
  await sendPrompt(page, "Count slowly for me");
  const claude = card("claude");
  await claude
    .locator("[data-streaming]")
    .getByText("Counting: one,")
    .waitFor();
  await page.getByRole("button", { name: "Stop" }).click();
  await claude.getByText("Response cancelled.").waitFor();
  // The provider saw its caller go: releasing it changes nothing.
  await release("anthropic");
  assert.equal(await claude.locator("[data-streaming]").count(), 0);
  assert.match(await claude.textContent(), /Response cancelled\./);
});
