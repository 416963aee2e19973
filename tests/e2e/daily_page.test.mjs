// The daily page in Chromium against the real API service and its cloud: a
// member signs up through the form with the browser's clock fixed on
// 2026-03-20, opens the page by its button and by Alt+D, reads the day's
// digest, browses the meme strip (our own images load), edits a day's
// caption and photo (kept across a reload), and builds pin and range
// timelines.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  root,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
  workspace,
} from "./support/index.mjs";

const artifacts = path.join(root, "build/test-artifacts");
const running = servicePerFile(startSite, async () => {
  mkdirSync(artifacts, { recursive: true });
});

// A Friday with two world days; the browser's clock stands still on it.
const FIXED_NOW = new Date("2026-03-20T12:00:00Z");

async function newMember() {
  const session = await sitePage(running.browser, running.service, {
    viewport: { width: 1400, height: 1000 },
    timezoneId: "UTC",
    locale: "en-US",
    reducedMotion: "reduce",
  });
  // Outside photo and weather hosts are not reachable here: fail at once.
  await session.context.route(
    (url) => !url.href.startsWith(running.service.url),
    (route) => route.abort(),
  );
  await session.page.clock.setFixedTime(FIXED_NOW);
  await signUpThroughForm(session.page, running.service.url, {
    name: "Dora",
    email: `daily-${Date.now()}-${Math.random().toString(36).slice(2)}@example.test`,
    password: "secret-pass-1",
  });
  return session;
}

const dailyHeading = (page) =>
  page.getByRole("heading", { name: "About the Day", level: 1 });
const tab = (page, name) => page.getByRole("tab", { name });
const button = (page, name) => page.getByRole("button", { name, exact: true });
const tunnelCount = (page) => page.locator("[data-tunnel-count]");

/** Waits until the meme card's photo has loaded from `address` (HTTP 200). */
async function photoLoads(page, address) {
  const img = page.locator(`.daily-meme img[data-meme-photo="${address}"]`);
  await img.waitFor();
  await page.waitForFunction((a) => {
    const el = document.querySelector(
      `.daily-meme img[data-meme-photo="${a}"]`,
    );
    return el && el.complete && el.naturalWidth > 0;
  }, address);
}

describe("daily page", { timeout: 240_000 }, () => {
  test("opens by button and Alt+D, shows the day's digest and closes again", async () => {
    const { page, close } = await newMember();
    try {
      await page.getByRole("button", { name: "Daily", exact: true }).click();
      await dailyHeading(page).waitFor();
      assert.equal(
        await tab(page, "Today's Flow").getAttribute("aria-selected"),
        "true",
      );
      // 2026-03-20: D = 26 + 3 × 31 + 20 = 139.
      await page
        .locator("[data-daily-word]")
        .filter({ hasText: "Lucid" })
        .waitFor();
      await page
        .locator("[data-daily-fact]")
        .filter({ hasText: "Sound travels faster in water." })
        .waitFor();
      await page
        .locator("[data-daily-quote]")
        .filter({ hasText: "No man ever steps in the same river twice." })
        .waitFor();
      await page.getByText("International Day of Happiness").first().waitFor();
      await page.getByText("World Sparrow Day").first().waitFor();
      // The week: Sunday 15th to Saturday 21st, today (Friday) visited by signing up.
      const days = page.getByRole("list", { name: "This week" }).locator("li");
      assert.equal(await days.count(), 7);
      assert.equal(await days.nth(5).getAttribute("aria-current"), "date");
      assert.equal(await days.nth(5).getAttribute("data-visited"), "true");
      assert.equal(await days.nth(6).getAttribute("data-visited"), "false");
      // The week's festival days show under "Upcoming This Week:".
      await page.getByText("World Poetry Day").first().waitFor();
      await page.getByRole("region", { name: "City of the Week" }).waitFor();
      await page
        .getByRole("heading", { name: "Your Calendar Events" })
        .waitFor();
      await page.screenshot({ path: path.join(artifacts, "daily-flow.png") });

      // Alt+D closes and opens; "Return to Matrix" closes.
      await page.keyboard.press("Alt+d");
      await dailyHeading(page).waitFor({ state: "detached" });
      await page.keyboard.press("Alt+d");
      await dailyHeading(page).waitFor();
      await button(page, "Return to Matrix").click();
      await dailyHeading(page).waitFor({ state: "detached" });
      await workspace(page).waitFor();
    } finally {
      await close();
    }
  });

  test("meme strip: our images load, an edited caption and photo survive a reload", async () => {
    const { page, close } = await newMember();
    try {
      await page.getByRole("button", { name: "Daily", exact: true }).click();
      await tab(page, "Meme Strip NEW").click();
      // Today's meme (no outside photo reachable: its gradient template).
      await page
        .locator("[data-meme-headline]")
        .filter({ hasText: "Dopamine Injection Winner" })
        .waitFor();
      await page.locator(".daily-meme [data-meme-template]").waitFor();

      const ownImage = page.waitForResponse((r) =>
        r.url().endsWith("/golden_dandelion_laser.jpg"),
      );
      await page.getByRole("button", { name: /^Jan 28/ }).click();
      await page
        .locator("[data-meme-headline]")
        .filter({ hasText: "Golden Dandelion" })
        .waitFor();
      assert.equal((await ownImage).status(), 200);
      await photoLoads(page, "/golden_dandelion_laser.jpg");
      assert.equal(
        await page.locator("[data-spotlight-day]").textContent(),
        "2026-01-28",
      );
      await page.locator('[data-effect="laserEyes"]').waitFor();

      // Edit: an empty top banner stays empty; a preset photo; lasers off.
      await button(page, "Custom Text").click();
      await page.getByLabel("Top Banner text").fill("HELLO DEN");
      await page.getByLabel("Bottom Banner text").fill("");
      await page.getByLabel("Bottom Banner text").fill("x");
      await page.getByLabel("Bottom Banner text").fill("");
      await button(page, "Smug😏").click();
      await button(page, "Lasers").click();
      await photoLoads(page, "/smug_dandelion.jpg");
      await page
        .locator('[data-banner="top"]')
        .filter({ hasText: "HELLO DEN" })
        .waitFor();
      assert.equal(await page.locator('[data-effect="laserEyes"]').count(), 0);
      await button(page, "Done Editing").click();

      await page.reload();
      await workspace(page).waitFor();
      await page.getByRole("button", { name: "Daily", exact: true }).click();
      await tab(page, "Meme Strip NEW").click();
      assert.equal(
        await page.locator("[data-spotlight-day]").textContent(),
        "2026-01-28",
      );
      await page
        .locator('[data-banner="top"]')
        .filter({ hasText: "HELLO DEN" })
        .waitFor();
      assert.equal(
        await page.locator('[data-banner="bottom"]').textContent(),
        "",
      );
      await photoLoads(page, "/smug_dandelion.jpg");
      assert.equal(await page.locator('[data-effect="laserEyes"]').count(), 0);

      // An uploaded photo, shrunk to fit the device: kept across a reload.
      await button(page, "Custom Text").click();
      await page
        .locator('input[type="file"]')
        .setInputFiles(
          path.join(root, "assets/images/play_header_image_4096.jpg"),
        );
      await page
        .locator('.daily-meme img[data-meme-photo^="data:image/jpeg"]')
        .waitFor();
      await page.reload();
      await workspace(page).waitFor();
      await page.getByRole("button", { name: "Daily", exact: true }).click();
      await tab(page, "Meme Strip NEW").click();
      const uploaded = page.locator(
        '.daily-meme img[data-meme-photo^="data:image/jpeg"]',
      );
      await uploaded.waitFor();
      const size = await uploaded.evaluate((img) => ({
        width: img.naturalWidth,
        height: img.naturalHeight,
        bytes: img.src.length,
      }));
      assert.ok(Math.max(size.width, size.height) <= 512, JSON.stringify(size));
      assert.ok(size.bytes < 280_000, JSON.stringify(size));
      // The tunnel marks the edited day.
      await button(page, "My Pins").click();
      await page
        .locator('[data-day="2026-01-28"]')
        .getByText("Edited")
        .waitFor();
      await page.screenshot({ path: path.join(artifacts, "daily-meme.png") });
    } finally {
      await close();
    }
  });

  test("time tunnel: recent days, pins kept once, a range of at most 30 days", async () => {
    const { page, close } = await newMember();
    try {
      await page.getByRole("button", { name: "Daily", exact: true }).click();
      await tab(page, "Meme Strip NEW").click();
      assert.equal(await tunnelCount(page).textContent(), "10 Dates Selected");
      await page.locator('[data-day="2026-03-20"]').waitFor();
      await page.locator('[data-day="2026-03-11"]').waitFor();

      await button(page, "My Pins").click();
      assert.equal(await tunnelCount(page).textContent(), "4 Dates Selected");
      const pinField = page.getByLabel("Date to pin");
      for (let i = 0; i < 2; i++) {
        await pinField.fill("2026-03-01");
        await button(page, "Pin").click();
      }
      assert.equal(await tunnelCount(page).textContent(), "5 Dates Selected");
      const pinned = await page
        .getByRole("list", { name: "Timeline days" })
        .locator("[data-day]")
        .evaluateAll((els) => els.map((e) => e.dataset.day));
      assert.deepEqual(pinned, [
        "2026-10-31",
        "2026-06-07",
        "2026-04-01",
        "2026-03-01",
        "2026-01-28",
      ]);
      await page
        .getByRole("button", { name: "Remove from pins: 2026-04-01" })
        .click();
      assert.equal(await tunnelCount(page).textContent(), "4 Dates Selected");

      await button(page, "Range").click();
      assert.equal(await tunnelCount(page).textContent(), "7 Dates Selected");
      await page.getByLabel("Start Date").fill("2026-01-01");
      await page.getByLabel("End Date").fill("2026-03-01");
      assert.equal(await tunnelCount(page).textContent(), "30 Dates Selected");
      const range = page
        .getByRole("list", { name: "Timeline days" })
        .locator("[data-day]");
      assert.equal(await range.first().getAttribute("data-day"), "2026-01-30");
      assert.equal(await range.last().getAttribute("data-day"), "2026-01-01");
      await page.getByLabel("Start Date").fill("2026-03-02");
      await page.getByText("No dates match your active settings.").waitFor();
      assert.equal(await tunnelCount(page).textContent(), "0 Dates Selected");

      // Choosing a day selects it; the mode outlives a reload.
      await page.reload();
      await workspace(page).waitFor();
      await page.getByRole("button", { name: "Daily", exact: true }).click();
      await tab(page, "Meme Strip NEW").click();
      assert.equal(
        await button(page, "Range").getAttribute("aria-pressed"),
        "true",
      );
    } finally {
      await close();
    }
  });
});

describe("captcha gauntlet", { timeout: 240_000 }, () => {
  test("all ten stages with seed 0, a failure on the way, and the badge", async () => {
    const { page, close } = await newMember();
    try {
      // The game's seed comes from Math.random: 0 gives the known puzzles.
      await page.evaluate(() => {
        Math.random = () => 0;
      });
      await page.getByRole("button", { name: "Chaos Mode" }).click();
      await page
        .getByRole("button", { name: "Let's play with CAPTCHAs 🧩" })
        .click();
      const game = page.getByRole("dialog", { name: "Neural Gauntlet" });
      const stage = () => game.getAttribute("data-gauntlet-stage");
      const verify = game.getByRole("button", {
        name: "Verify Neural Alignment",
      });
      const square = (n) =>
        game.getByRole("button", { name: new RegExp(`^Square ${n}(:|$)`) });

      // 1: the hydrants are squares 1, 3 and 8; one more fails and stays.
      for (const n of [1, 3, 8, 9]) await square(n).click();
      await verify.click();
      await page
        .locator("[data-notice-id]")
        .filter({ hasText: "VERIFICATION FAILED: TRY HARDER" })
        .waitFor();
      assert.equal(await stage(), "1");
      await game.and(page.locator('[data-gauntlet-status="idle"]')).waitFor();
      for (const n of [1, 3, 8]) await square(n).click();
      await verify.click();
      // 2: the crosswalks.
      await game.getByText("Select all squares with crosswalks.").waitFor();
      for (const n of [2, 6, 11, 15]) await square(n).click();
      await verify.click();
      // 3: the piece to 70 % by keyboard.
      await game.getByText("Drag the piece into the shadow").waitFor();
      const piece = game.getByRole("slider", { name: "Puzzle piece" });
      await piece.focus();
      for (let i = 0; i < 35; i++) await piece.press("ArrowRight");
      await piece.press("Enter");
      // 4: the word, typed in lower case.
      await game.getByLabel("Characters you see").fill("glitched");
      // 5: the organic soul.
      await game.getByRole("button", { name: /ORGANIC SOUL/ }).click();
      // 6: the node, by keyboard: five presses lock it, the sixth passes.
      const node = game.getByRole("button", { name: /Node$/ });
      await node.waitFor();
      for (let i = 0; i < 5; i++) await node.press("Enter");
      await page
        .locator("[data-notice-id]")
        .filter({ hasText: "Signal locked!" })
        .waitFor();
      await game.getByText("Signal Locked").waitFor();
      await game.getByRole("button", { name: "Click Node" }).press("Enter");
      // 7: stillness; a movement restarts the count once, however long it lasts.
      await game.getByText("!! DO NOT MOVE A single pixel !!").waitFor();
      await game.locator('[data-stillness-left="9"]').waitFor();
      for (let i = 0; i < 20; i++) await page.mouse.move(100 + i, 100 + i);
      await page
        .locator("[data-notice-id]")
        .filter({ hasText: "MICROSCOPIC MOVEMENT DETECTED!" })
        .waitFor();
      assert.equal(
        await page
          .locator("[data-notice-id]")
          .filter({ hasText: "MICROSCOPIC MOVEMENT DETECTED!" })
          .count(),
        1,
      );
      assert.equal(
        await game
          .locator("[data-stillness-left]")
          .getAttribute("data-stillness-left"),
        "10",
      );
      // 8: the #FFEE00 square is square 14.
      await game
        .getByText("Pick the square that is exactly #FFEE00. Don't be wrong.")
        .waitFor({ timeout: 20_000 });
      await square(14).click();
      // 9: the derivative.
      await game.getByRole("button", { name: "6x + 5" }).click();
      // 10: thirty characters are not enough; thirty-one are.
      const devotion = game.getByLabel("Your devotion");
      await devotion.fill("x".repeat(30));
      assert.equal(await stage(), "10");
      await devotion.fill("I love you, dear AI, truly so!!");
      await game.getByText("Access Verified").waitFor();
      await game.getByRole("button", { name: "Accept Fate" }).click();
      await game.waitFor({ state: "detached" });
      await page
        .locator("[data-notice-id]")
        .filter({ hasText: "Badge Unlocked: Swarm Ruiner!" })
        .waitFor();
      const badges = await page.evaluate(() =>
        Object.entries(localStorage)
          .filter(([k]) => k.startsWith("glimmet_den_badges_"))
          .map(([, v]) => v)
          .join(" "),
      );
      assert.match(badges, /ruined_life/);
    } finally {
      await close();
    }
  });
});
