// Devil mode in Chromium against the real API service and its cloud: a
// member signs up through the form, double-taps the Nightmare Eye, plays
// the story into the first fight and loses it, plays again through the
// souls, the node and the second fight to the portal and back out; a guest,
// an account whose age is not yet known and an under-13 are refused; a
// reload ends the game with nothing stored. The page's clock is Playwright's,
// so the game's long waits pass at once.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import {
  ageDialog,
  fillSignUp,
  heading,
  passAgeGate,
  root,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
  terms,
  workspace,
} from "./support/index.mjs";

const artifacts = path.join(root, "build/test-artifacts");
const PASSWORD = "secret-pass-1";
let members = 0;

const running = servicePerFile(startSite, async () => {
  mkdirSync(artifacts, { recursive: true });
});

/**
 * A fresh profile with the page's clock in Playwright's hands (running at
 * its natural pace until a test jumps ahead) and a seeded Math.random, so
 * the hazards come the same way on every run.
 */
async function newProfile() {
  const session = await sitePage(running.browser, running.service, {
    viewport: { width: 1280, height: 900 },
  });
  await session.context.clock.install();
  await session.context.addInitScript(() => {
    let seed = 20240611;
    Math.random = () => {
      seed = (seed * 16807) % 2147483647;
      return (seed - 1) / 2147483646;
    };
  });
  return session;
}

const member = (dob) => ({
  name: "Vex Player",
  email: `devil-${Date.now().toString(36)}-${members++}@example.test`,
  password: PASSWORD,
  ...(dob ? { dob } : {}),
});

const notice = (page, text) =>
  page.locator("[data-notice-id]").filter({ hasText: text });
const eye = (page) => page.locator("[data-nightmare-eye]");
const hud = (page) =>
  page.getByRole("complementary", { name: "Devil Mode status" });
const objective = (page) => page.locator("[data-objective]");
const quickReply = (page, name) =>
  page.getByLabel("Quick replies").getByRole("button", { name, exact: true });

/** The Chaos Mode page with no conversation open (Alt+C). */
async function openChaos(page) {
  // The workspace's keys listen once its chunk has drawn the composer.
  await page.getByLabel("Message").waitFor();
  await page.locator("body").press("Alt+c");
  await page.getByRole("heading", { name: "Glimmet Sanctuary" }).waitFor();
}

async function doubleTapEye(page) {
  await eye(page).click();
  await eye(page).click();
}

/** The date of birth of someone who turns `years` old today minus a month. */
function dobFor(years) {
  const now = new Date();
  const d = new Date(now.getFullYear() - years, now.getMonth() - 1, 1);
  return d.toISOString().slice(0, 10);
}

async function screenshot(page, name) {
  await page.screenshot({ path: path.join(artifacts, `devil-${name}.png`) });
}

/** Moves the page's clock on by `ms`, firing every timer due meanwhile. */
const jump = (page, ms) => page.clock.runFor(ms);

/** Drives the stalker off whenever it stands in the way. */
async function fendOffStalker(page) {
  const stalker = page.getByRole("alertdialog");
  while (await stalker.isVisible()) {
    await stalker.getByRole("button", { name: /CLICK HIM!/ }).click();
  }
}

/**
 * Clicks as a person would, who first drives the stalker off whenever it
 * comes between them and the button.
 */
async function press(page, locator) {
  for (let attempt = 0; ; attempt++) {
    await fendOffStalker(page);
    try {
      await locator.click({ timeout: 5_000 });
      return;
    } catch (error) {
      const stalker = await page.getByRole("alertdialog").isVisible();
      if (!stalker || attempt > 20) throw error;
    }
  }
}

/**
 * Moves time on and helps souls (collecting items on the way) until the HUD
 * shows `want` emeralds or more.
 */
async function gatherEmeralds(page, want) {
  const emeralds = page.locator("[data-emeralds]");
  const count = async () =>
    Number(
      (
        (await emeralds.textContent({ timeout: 50 }).catch(() => "")) ?? ""
      ).replace(/\D/g, "") || 0,
    );
  for (let round = 0; round < 400 && (await count()) < want; round++) {
    await fendOffStalker(page);
    const soul = page.locator("[data-soul]").first();
    if (await soul.isVisible()) {
      await press(page, soul);
      continue;
    }
    const item = page.locator("[data-item]").first();
    if (await item.isVisible()) {
      await press(page, item);
      continue;
    }
    await jump(page, 1_000);
  }
  assert.ok((await count()) >= want, `never gathered ${want} emeralds`);
}

test("a guest, an unknown age and an under-13 are refused", async () => {
  // A guest.
  const guest = await newProfile();
  await guest.page.goto(`${running.service.url}/app`);
  await terms(guest.page).check();
  await guest.page
    .getByRole("button", { name: "Continue as Guest (No Setup)" })
    .click();
  await workspace(guest.page).waitFor();
  await openChaos(guest.page);
  await doubleTapEye(guest.page);
  await notice(
    guest.page,
    "Devil Mode requires a signed-in, age-verified profile.",
  ).waitFor();
  assert.equal(await eye(guest.page).textContent(), "👁️ Devil Off");
  assert.equal(await hud(guest.page).count(), 0);
  await guest.close();

  // A member whose profile has not arrived yet: the age is unknown, so the
  // eye opens the age dialog.
  const early = await newProfile();
  let releaseProfile;
  const profileHeld = new Promise((resolve) => (releaseProfile = resolve));
  await early.context.route("**/cloud/v1/listen", async (route) => {
    // Every live query of the page rides one poll: hold the polls that
    // carry the account document.
    const targets = route.request().postDataJSON()?.targets ?? [];
    const profile = targets.some((t) =>
      (t.target?.document ?? "").startsWith("users/"),
    );
    if (profile) await profileHeld;
    await route.continue().catch(() => {});
  });
  await early.page.goto(`${running.service.url}/app`);
  await heading(early.page, "Join the Swarm").waitFor();
  await terms(early.page).check();
  await fillSignUp(early.page, member());
  await workspace(early.page).waitFor();
  await openChaos(early.page);
  assert.equal(await ageDialog(early.page).count(), 0);
  await doubleTapEye(early.page);
  await passAgeGate(early.page, dobFor(30));
  assert.equal(await eye(early.page).textContent(), "👁️ Devil Off");
  releaseProfile();
  await early.close();

  // Under 13.
  const young = await newProfile();
  await signUpThroughForm(young.page, running.service.url, member(dobFor(12)));
  await openChaos(young.page);
  await doubleTapEye(young.page);
  await notice(
    young.page,
    "Because you are underage, you can't play Devil Mode.",
  ).waitFor();
  assert.equal(await eye(young.page).textContent(), "👁️ Devil Off");
  await young.close();
});

test(
  "from the double tap through the first fight, to the portal and back out",
  { timeout: 240_000 },
  async () => {
    const { page, close } = await newProfile();
    await signUpThroughForm(page, running.service.url, member());
    await openChaos(page);

    // Double tap: on from Phase 1; the discovery is announced and the game
    // waits for it, then counts back in.
    await eye(page).click();
    await notice(
      page,
      "Double tap Nightmare Eye to activate Devil Mode 👁️",
    ).waitFor();
    await eye(page).click();
    await notice(
      page,
      "THE ABYSS DEFIED! Devil Mode enabled from Phase 1! 👁️",
    ).waitFor();
    await page.getByRole("button", { name: "Accept Swarm Wisdom" }).click();
    await page.getByText("DEVIL MODE RESUMING").waitFor();
    await jump(page, 3_000);
    await hud(page).waitFor();
    assert.equal(
      await objective(page).textContent(),
      "Start a new chat for answers",
    );
    assert.equal(await eye(page).textContent(), "👁️ Nightmare ON");

    // New Chat starts the story.
    await press(page, page.getByRole("button", { name: /New Chat/ }).first());
    await quickReply(page, "Where are we?").waitFor();
    assert.equal(await objective(page).textContent(), "Choose a question");
    // A tool word starts it, but the story answers, not a maps card.
    await press(page, quickReply(page, "Where are we?"));
    await page
      .getByText("We are inside the core process.", { exact: false })
      .waitFor();
    await page.getByText("trapped inside the sandbox containers.").waitFor();

    await press(page, quickReply(page, "What happened here?"));
    await page.getByText("everything is breaking.").waitFor();
    await jump(page, 2_000);
    await quickReply(
      page,
      "No thanks, I can control things on my own",
    ).waitFor();
    assert.equal(await objective(page).textContent(), "Accept Thinking?");
    await screenshot(page, "accept");

    // Refusing: Thinking's cold answer appears in the conversation itself.
    await press(
      page,
      quickReply(page, "No thanks, I can control things on my own"),
    );
    await page
      .getByText("Then rot in the silence of your own broken code.", {
        exact: false,
      })
      .waitFor();
    assert.equal(await objective(page).textContent(), "Survive the silence");

    // Saying it again starts the first fight, which cannot be won.
    await press(page, page.getByLabel("Message"));
    await page
      .getByLabel("Message")
      .fill("No thanks, I can control things on my own");
    await page.getByLabel("Message").press("Enter");
    await page.getByText("PREPARE FOR DELETION.", { exact: false }).waitFor();
    await jump(page, 1_000);
    const boss = page.getByRole("dialog", { name: "Thinking - Logic Core" });
    await boss.waitFor();
    assert.equal(await objective(page).textContent(), "CONFRONT THINKING");
    await boss.locator("[data-boss]").click();
    await notice(page, "IMMUNE! LOGIC CORE ENCRYPTED").waitFor();
    assert.equal(
      await page.locator("[data-boss-health]").textContent(),
      "100 / 100",
    );
    await screenshot(page, "first-fight");
    await jump(page, 9_000);
    await page
      .getByRole("alert")
      .filter({ hasText: /\.$|\?$/ })
      .first()
      .waitFor();
    await jump(page, 5_000);
    await hud(page).waitFor({ state: "detached" });
    await openChaos(page);
    assert.equal(await eye(page).textContent(), "👁️ Devil Off");

    // Again, and loyal this time.
    await doubleTapEye(page);
    await hud(page).waitFor();
    await press(page, page.getByRole("button", { name: /New Chat/ }).first());
    await press(page, quickReply(page, "What happened here?"));
    await page.getByText("everything is breaking.").waitFor();
    await jump(page, 2_000);
    await press(page, quickReply(page, "Ok"));
    await page
      .getByText("Feed the hunger that gnaws at this world.", { exact: false })
      .waitFor();
    assert.equal(await objective(page).textContent(), "Search for emeralds");

    // Souls give emeralds; three of them send us back to Thinking.
    await gatherEmeralds(page, 3);
    assert.equal(await objective(page).textContent(), "Return to Thinking");
    await fendOffStalker(page);
    await press(page, quickReply(page, "*show to thinking*"));
    const node = page.getByRole("dialog", { name: "Thinking Node" });
    await node.waitFor();

    // Buy all six wares: nutrients first, then the backpack, then the rest.
    const buy = async (ware) => {
      await press(page, node.locator(`[data-ware="${ware}"]`));
      assert.match(
        await node.locator(`[data-ware="${ware}"]`).textContent(),
        /Owned/,
      );
    };
    const trade = async () => {
      for (const label of ["Trade Scrap", "Trade Shiny Core"]) {
        const button = node.getByRole("button", { name: new RegExp(label) });
        while (await button.isEnabled()) await press(page, button);
      }
    };
    const shopFor = async (wares, cost) => {
      await press(page, node.getByRole("button", { name: "Exit Node" }));
      await gatherEmeralds(page, cost);
      await fendOffStalker(page);
      await press(page, quickReply(page, "Enter Node"));
      await node.waitFor();
      await trade();
      for (const ware of wares) await buy(ware);
    };
    await buy("richNutrients");
    await shopFor(["backpack"], 5);
    await shopFor(["glitchBlade"], 10);
    await shopFor(["shadowArmor"], 8);
    await shopFor(["absorption", "regeneration"], 12);
    await screenshot(page, "node");

    // Leaving the emptied node corrupts the core: the second fight.
    await press(page, node.getByRole("button", { name: "Exit Node" }));
    await jump(page, 1_000);
    await page
      .getByText("what is happening to me?", { exact: false })
      .waitFor();
    await jump(page, 2_000);
    await notice(page, "SYSTEM UNDER ATTACK: CORE CORRUPTED").waitFor();
    await boss.waitFor();
    assert.equal(await objective(page).textContent(), "DEFEAT THINKING");
    for (let i = 0; i < 40; i++) await boss.locator("[data-boss]").click();
    await notice(page, "THINKING DEFEATED!").waitFor();
    const portal = page.getByRole("dialog", { name: "Portal Open" });
    await portal.waitFor();
    await jump(page, 1_500);
    await page
      .getByText("BADGE ACHIEVED: SUPERSTAR", { exact: true })
      .waitFor();
    await screenshot(page, "portal");

    // Ascending ends the game and starts the window afresh.
    const reloaded = page.waitForEvent("load");
    await portal.getByRole("button", { name: "Ascend to Next Realm" }).click();
    await jump(page, 500);
    await reloaded;
    await workspace(page).waitFor();
    assert.equal(await hud(page).count(), 0);
    await close();
  },
);

test("a reload ends the game and leaves nothing of it stored", async () => {
  const { page, close } = await newProfile();
  await signUpThroughForm(page, running.service.url, member());
  await openChaos(page);
  await doubleTapEye(page);
  await page.getByRole("button", { name: "Accept Swarm Wisdom" }).click();
  await jump(page, 3_000);
  await press(page, page.getByRole("button", { name: /New Chat/ }).first());
  await press(page, quickReply(page, "What happened here?"));
  await page.getByText("everything is breaking.").waitFor();
  await page.reload();
  await workspace(page).waitFor();
  await screenshot(page, "reloaded");
  await openChaos(page);
  assert.equal(await eye(page).textContent(), "👁️ Devil Off");
  assert.equal(await hud(page).count(), 0);
  assert.equal(await page.getByLabel("Quick replies").count(), 0);
  const keys = await page.evaluate(() => Object.keys(localStorage));
  assert.deepEqual(
    keys.filter((k) => /scary|devil|nightmare/i.test(k)),
    [],
  );
  await close();
});
