// A member sees replies as they are written, in Chromium against the real
// API service and the provider fakes: every persona's card shows its text
// while the provider still holds the rest back, then the whole reply; a
// reply that breaks off keeps its text, says why and is asked again; Stop
// ends the streams of the send at once. Every persona of a send streams on
// one request, so all ten cards receive their pieces at the same time.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  PERSONAS,
  PERSONA_FAKE as FAKE,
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
  // The page notes what each card shows while it is still loading.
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
  // Each reply's last piece waits until every card has shown part of its
  // reply, however slowly the page draws.
  for (const persona of PERSONAS)
    await stream(FAKE[persona], {
      texts: ["**Streamed** for ", `${FAKE[persona]}, `, "then the rest"],
      delayMs: 150,
      hold: true,
    });
  await sendPrompt(page, "Tell me a story as you write it");
  await page.waitForFunction(
    (personas) =>
      personas.every((persona) =>
        /<strong>Streamed<\/strong>/.test(window.streamedSeen[persona] ?? ""),
      ),
    PERSONAS,
  );
  for (const fake of new Set(Object.values(FAKE))) await release(fake);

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

test("all ten cards receive their pieces at the same time, and Stop ends them all", async () => {
  // Every provider holds its reply's end until released: a browser that ran
  // one request per persona (a few per origin at once) could never show all
  // ten streaming together.
  const holdAll = async (text) => {
    for (const persona of PERSONAS)
      await stream(FAKE[persona], {
        texts: [`${text} `, "for now"],
        hold: true,
      });
  };
  const fakes = [...new Set(Object.values(FAKE))];
  const streamingCard = (persona, text) =>
    card(persona)
      .and(page.locator('[data-status="loading"]'))
      .locator("[data-streaming]")
      .getByText(text)
      .waitFor();

  await holdAll("Held open");
  await sendPrompt(page, "Everyone at once, please");
  await Promise.all(
    PERSONAS.map((persona) => streamingCard(persona, "Held open")),
  );
  for (const fake of fakes) await release(fake);
  for (const persona of PERSONAS)
    await card(persona)
      .and(page.locator('[data-status="done"]'))
      .getByText("Held open for now")
      .waitFor();

  await holdAll("Cut short");
  await sendPrompt(page, "Everyone again, then stop");
  await Promise.all(
    PERSONAS.map((persona) => streamingCard(persona, "Cut short")),
  );
  await page.getByRole("button", { name: "Stop" }).click();
  for (const persona of PERSONAS)
    await card(persona).getByText("Response cancelled.").waitFor();
  for (const fake of fakes) await release(fake);
  for (const persona of PERSONAS) {
    assert.equal(await card(persona).locator("[data-streaming]").count(), 0);
    assert.doesNotMatch(await card(persona).textContent(), /for now/, persona);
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
