// Everything a new member reaches by clicks, in one journey through Chromium
// against the real API service and cloud with the provider fakes: sign-up
// through the form, the first start (hardware chooser and onboarding), every
// settings tab with its controls, a persona setting that the next provider
// request carries, two conversations deleted together, and an outage of the
// service: the badge shows, the composer stays usable, and the prompt sent
// meanwhile is answered once the service is back, and one sent before a
// reload while still offline goes out once when the service answers again.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import {
  closeProfile,
  fillSignUp,
  heading,
  passAgeGate,
  root,
  servicePerFile,
  startSite,
  terms,
  until,
  workspace,
} from "./support/index.mjs";

const MEMBER = {
  name: "Wren Wiring",
  email: `wiring-${Date.now()}@example.test`,
  password: "wired-and-ready-7",
};

const running = servicePerFile(() => startSite({ providers: true }));
const artifacts = path.join(root, "build/test-artifacts");

/** What the xAI fake (Grok) was asked, oldest first. */
async function grokRequests() {
  const response = await fetch(`${running.service.controlUrl}/requests/xai`);
  assert.ok(response.ok);
  return (await response.json()).map((r) =>
    typeof r.body === "string" ? JSON.parse(r.body) : r.body,
  );
}

// What each settings tab shows a person; each must be on screen.
const TAB_CONTROLS = [
  [
    "User Node & Identity",
    (p) => p.getByRole("switch", { name: /Neural Jitter/ }),
  ],
  ["Help & Guide Center", (p) => p.getByRole("heading", { level: 4 }).first()],
  [
    "AI Persona Node",
    (p) => p.getByRole("group", { name: "Grok: Behavior Tone" }),
  ],
  ["Visual Theme", (p) => p.getByRole("button", { name: /Dark Mode/ })],
  [
    "Visual Theme",
    (p) => p.getByRole("button", { name: "Random Mix" }).first(),
  ],
  ["Badge Bounty", (p) => p.locator("#directories-title")],
  ["Device Control", (p) => p.getByRole("button", { name: /Tablet/ })],
  [
    "System & Lab Diagnostics",
    (p) => p.getByRole("button", { name: "Delete All Chats" }),
  ],
  [
    "System & Lab Diagnostics",
    (p) =>
      p
        .getByRole("region", { name: "About The Glimmet Den" })
        .getByRole("link", { name: "Open Source Licenses" }),
  ],
  [
    "Legal & Governance",
    (p) => p.getByRole("link", { name: /Privacy Policy/ }),
  ],
  [
    "Feedback & Bug Reports",
    (p) => p.getByRole("button", { name: /Transmit|Send/ }).first(),
  ],
];

test("a new member reaches every wired part of the workspace", async () => {
  const { browser, service } = running;
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
  });
  await service.connect(context);
  const page = await context.newPage();
  const message = page.getByLabel("Message");
  const settingsPanel = page.getByRole("dialog", { name: "Settings" });
  const openSettingsTab = async (name) => {
    if (!(await settingsPanel.isVisible()))
      await page.getByRole("button", { name: "Settings" }).click();
    await settingsPanel.getByRole("tab", { name }).click();
  };
  const closeSettings = () =>
    settingsPanel.getByRole("button", { name: "Back" }).click();
  try {
    // Sign-up through the form, then the age gate.
    await page.goto(`${service.url}/app`);
    await heading(page, "Join the Swarm").waitFor();
    await terms(page).check();
    await fillSignUp(page, MEMBER);
    await workspace(page).waitFor();
    await passAgeGate(page);

    // First start of a new full account: the hardware chooser, then onboarding.
    const chooser = page.getByRole("dialog", { name: "Sync Your Hardware" });
    await chooser.getByRole("button", { name: /Laptop/ }).click();
    const slides = page.getByRole("dialog", { name: "Welcome to Glimmet Den" });
    await slides.getByRole("button", { name: "Next" }).click();
    await page
      .getByRole("dialog", { name: "Companion Touch" })
      .getByRole("button", { name: "Done" })
      .click();
    await page.getByRole("heading", { name: /^Welcome Wren\b/ }).waitFor();

    // Every settings tab shows its controls.
    for (const [tab, control] of TAB_CONTROLS) {
      await openSettingsTab(tab);
      await control(settingsPanel).waitFor({ timeout: 10_000 });
      if (tab === "Badge Bounty") {
        // Its tutorial opens on the first visit.
        const tutorial = page.locator(
          '[aria-labelledby="badge-tutorial-title"]',
        );
        await tutorial.getByRole("button", { name: "Close" }).click();
      }
    }

    // A persona setting reaches the next request to that persona's provider.
    await openSettingsTab("AI Persona Node");
    const tone = settingsPanel.getByRole("group", {
      name: "Grok: Behavior Tone",
    });
    await tone.getByRole("button", { name: "Stoic" }).click();
    assert.equal(
      await tone
        .getByRole("button", { name: "Stoic" })
        .getAttribute("aria-pressed"),
      "true",
    );
    await closeSettings();
    await page
      .getByRole("button", { name: "Switch to Single-Persona" })
      .click();
    await page
      .getByRole("group", { name: "Persona" })
      .getByRole("button", { name: "Grok" })
      .click();
    await message.fill("First chat: how are you?");
    await message.press("Enter");
    await until(
      async () =>
        JSON.stringify(await grokRequests()).includes(
          "Be calm, logical, and emotionally detached.",
        ),
      "a Grok request with the stoic tone line",
    );
    const grokReply = page.locator('[data-reply-card][data-persona="grok"]');
    await grokReply
      .locator("[data-reply-status=done]")
      .first()
      .waitFor()
      .catch(() => {});
    assert.equal(
      await message.evaluate((field) => field === document.activeElement),
      true,
      "the composer keeps the focus after a send",
    );

    // A second conversation, so that two are deleted together.
    await page.getByRole("button", { name: /New Chat/ }).click();
    await message.fill("Second chat:\nline two keeps its break");
    await message.press("Enter");
    const sidebar = page.getByRole("navigation", { name: "Conversations" });
    await sidebar.getByRole("button", { name: /^Second chat/ }).waitFor();
    await sidebar.getByRole("button", { name: /^First chat/ }).waitFor();

    // Bulk delete from the Danger Zone through the "Delete Chats" dialog.
    await openSettingsTab("System & Lab Diagnostics");
    await settingsPanel
      .getByRole("button", { name: "Delete Selected Chats" })
      .click();
    const dialog = page.getByRole("dialog", { name: "Delete Chats" });
    await dialog.getByRole("button", { name: "Select All" }).click();
    await dialog.getByRole("button", { name: "Delete Selected (2)" }).click();
    await page.getByText("2 chat(s) permanently deleted.").waitFor();
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Show conversations" }).click();
    await until(
      async () => (await sidebar.getByRole("listitem").count()) === 0,
      "an empty conversation list",
    );

    // The service goes away: the badge shows and the composer stays usable.
    const badge = page.getByText("Offline Mode", { exact: true });
    const back = await service.outage();
    await badge.waitFor({ timeout: 30_000 });
    await message.fill("Sent while offline");
    await message.press("Enter");
    await page
      .locator("[data-user-message]")
      .filter({ hasText: "Sent while offline" })
      .waitFor();
    // The field is free for the next prompt meanwhile.
    await message.fill("typing on");
    assert.equal(await message.isEditable(), true);
    await page.locator('[data-composer-status="offline"]').waitFor();
    mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, "wiring-offline.png") });
    const asked = (await grokRequests()).length;

    // Back online: the badge goes and the waiting prompt is answered.
    await back();
    await badge.waitFor({ state: "detached", timeout: 45_000 });
    await until(
      async () =>
        JSON.stringify((await grokRequests()).slice(asked)).includes(
          "Sent while offline",
        ),
      "the prompt sent offline reaching Grok",
      45_000,
    );
    await page
      .locator('[data-reply-card][data-persona="grok"]')
      .filter({ hasNotText: /^$/ })
      .last()
      .waitFor();
    assert.equal(
      await message.inputValue(),
      "typing on",
      "nothing typed is lost",
    );

    // Sent while the service cannot be reached, then reloaded before it can:
    // the prompt goes out once, when the service answers again.
    const unreachable = (route) => route.abort("internetdisconnected");
    const servicePaths = [`${service.url}/cloud/**`, `${service.url}/api/**`];
    for (const pattern of servicePaths)
      await context.route(pattern, unreachable);
    await badge.waitFor({ timeout: 30_000 });
    await message.fill("Kept across a reload");
    await message.press("Enter");
    const keptPrompt = page
      .locator("[data-user-message]")
      .filter({ hasText: "Kept across a reload" });
    await keptPrompt.waitFor();
    await page.reload();
    await keptPrompt.waitFor();
    const waitingGrok = page.locator(
      '[data-reply-card][data-persona="grok"][data-status="loading"]',
    );
    await waitingGrok.waitFor();
    const carrying = async () =>
      (await grokRequests()).filter((body) =>
        JSON.stringify(body).includes("Kept across a reload"),
      ).length;
    assert.equal(await carrying(), 0, "nothing reaches Grok while offline");
    for (const pattern of servicePaths)
      await context.unroute(pattern, unreachable);
    await until(async () => (await carrying()) > 0, "the kept prompt sent");
    await waitingGrok.waitFor({ state: "detached", timeout: 45_000 });
    assert.equal(await carrying(), 1, "the kept prompt is sent once");
  } finally {
    await closeProfile(context);
  }
});
