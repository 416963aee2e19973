// A new member sees why a reply failed and asks again with the Retry that is
// always in view, then deletes a conversation from the sidebar: Undo brings
// it back, and a delete left to run out is still final after a reload; the
// identity panel shows their initials as the avatar.
// Against the real API service and cloud, with the provider fakes.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import {
  root,
  scriptProvider,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
} from "./support/index.mjs";

const MEMBER = {
  name: "Rhea Retry",
  email: "retry@example.test",
  password: "secret-pass-2",
};

let page;
let site;

servicePerFile(
  () => startSite({ providers: true }),
  async ({ browser, service }) => {
    site = service;
    ({ page } = await sitePage(browser, service, {
      viewport: { width: 1280, height: 900 },
    }));
  },
);

const artifacts = path.join(root, "build/test-artifacts");

const sidebar = () => page.getByRole("navigation", { name: "Conversations" });
const claudeCard = () =>
  page.locator('[data-reply-card][data-persona="claude"]').last();

async function send(prompt) {
  await page.getByLabel("Message").fill(prompt);
  await page.getByLabel("Message").press("Enter");
}

test("a failed reply says why and is asked again with its visible Retry", async () => {
  await signUpThroughForm(page, site.url, MEMBER);
  await page.getByRole("button", { name: "Switch to Single-Persona" }).click();
  await page
    .getByRole("group", { name: "Persona" })
    .getByRole("button", { name: "Claude" })
    .click();
  // Claude and its stand-in both fail once.
  await scriptProvider(site.controlUrl, "anthropic", 529, {
    type: "error",
    error: { type: "overloaded_error", message: "Overloaded" },
  });
  await scriptProvider(site.controlUrl, "gemini", 503, {
    error: {
      code: 503,
      message: "The model is overloaded.",
      status: "UNAVAILABLE",
    },
  });
  await send("Are you there?");
  const card = claudeCard();
  await card.and(page.locator('[data-failed="true"]')).waitFor();

  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({
    path: path.join(artifacts, "failed-reply.png"),
    animations: "disabled",
  });
  const notice = card.locator("[data-failure-notice]");
  const reason = await notice.textContent();
  assert.match(reason, /Claude could not answer: .*Overloaded/);
  assert.match(
    reason,
    /The stand-in model failed too: Google servers are busy\./,
  );
  assert.doesNotMatch(await card.textContent(), /isDevDebug/);

  // In view without hovering, and reached from the card with the keyboard.
  const retry = card.getByRole("button", { name: "Retry Response" });
  assert.equal(await retry.isVisible(), true);
  // It is usable once the send that failed has finished.
  await page.waitForFunction(
    () =>
      document.querySelector("[data-failure-notice] button")?.disabled ===
      false,
  );
  await page.mouse.move(0, 0);
  await card.focus();
  await page.keyboard.press("Tab");
  assert.equal(
    await page.evaluate(() => document.activeElement?.textContent),
    "Retry Response",
  );
  await page.keyboard.press("Enter");
  await card.getByText("Claude here").waitFor();
  assert.equal(await card.getAttribute("data-failed"), null);
  assert.equal(await notice.count(), 0);
});

test("a deleted conversation comes back with Undo and stays gone once the notice closes", async () => {
  const first = sidebar().getByRole("button", {
    name: "Are you there?",
    exact: true,
  });
  await first.waitFor();
  // A second conversation to tell that the list has loaded after a reload.
  await sidebar()
    .getByRole("button", { name: /New Chat/ })
    .click();
  await send("Something else entirely.");
  await claudeCard().getByText("Claude here").waitFor();
  await sidebar()
    .getByRole("button", { name: "Something else entirely.", exact: true })
    .waitFor();

  await first.click();
  await page.getByText("Are you there?", { exact: true }).first().waitFor();
  const remove = sidebar().getByRole("button", {
    name: "Delete Are you there?",
  });
  await remove.click();
  await first.waitFor({ state: "detached" });
  const toast = page.locator('[data-notice-id^="chat-deleted-"]');
  await toast.getByText('Deleted "Are you there?".').waitFor();
  await page.screenshot({
    path: path.join(artifacts, "chat-deleted-undo.png"),
    animations: "disabled",
  });
  const undo = toast.getByRole("button", { name: "Undo" });
  await undo.focus();
  await page.keyboard.press("Enter");
  await first.waitFor();
  await toast.waitFor({ state: "detached" });
  // It was open, so Undo opens it again.
  await page
    .locator("[data-user-message]", { hasText: "Are you there?" })
    .waitFor();

  await remove.click();
  await first.waitFor({ state: "detached" });
  await toast.waitFor();
  await toast.waitFor({ state: "detached", timeout: 15_000 });

  await page.reload();
  await sidebar()
    .getByRole("button", { name: "Something else entirely.", exact: true })
    .waitFor();
  assert.equal(await first.count(), 0);
});

test("the identity panel shows the member's initials as their avatar", async () => {
  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("tab", { name: "User Node & Identity" }).click();
  const avatar = page
    .getByRole("region", { name: "Identity" })
    .getByRole("img", { name: `${MEMBER.name}'s avatar` });
  assert.equal(await avatar.textContent(), "RR");
});
