// Companions, the Chaos Mode page, badges and discoveries in Chromium
// against the real API service and its cloud: a member signs up through the
// form, adopts, pets, feeds, drags and releases a companion, wakes a sleeping
// crowd into a revolt and apologises, earns and resets badges, finds the
// logo's secret and runs the malware prank.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  bundleCloudClient,
  loadCloudClient,
  root,
  servicePerFile,
  settle,
  signUpThroughForm,
  sitePage,
  startSite,
  workspace,
} from "./support/index.mjs";

const artifacts = path.join(root, "build/test-artifacts");
const PASSWORD = "secret-pass-1";

let clientScript;
const running = servicePerFile(startSite, async () => {
  mkdirSync(artifacts, { recursive: true });
  clientScript = await bundleCloudClient();
});

/** A fresh browser profile past the first-start dialogs. */
const newProfile = (options = {}) =>
  sitePage(running.browser, running.service, {
    viewport: { width: 1280, height: 900 },
    ...options,
  });

const signUp = (page, email) =>
  signUpThroughForm(page, running.service.url, {
    name: "Ada",
    email,
    password: PASSWORD,
  });

/** Another device of the same member, writing through the real cloud client. */
async function otherDevice(email) {
  const { page, close } = await sitePage(running.browser, running.service);
  await page.goto(`${running.service.url}/cloud/v1/jwks.json`);
  await loadCloudClient(page, clientScript);
  await page.evaluate(
    async ([mail, password]) => {
      window.device = glimmetCloudTest.open();
      await window.device.auth.signInWithEmail(mail, password);
    },
    [email, PASSWORD],
  );
  return {
    update: (docPath, fields) =>
      page.evaluate(
        ([p, f]) => window.device.db.updateDoc(p, f),
        [docPath, fields],
      ),
    read: (docPath) =>
      page.evaluate(
        async (p) => (await window.device.db.getDoc(p, "server")).data(),
        docPath,
      ),
    count: (collection) =>
      page.evaluate(
        async (c) =>
          (await window.device.db.getDocs({ collection: c }, "server")).size,
        collection,
      ),
    close,
  };
}

/** Resolves once `check` holds; fails after `ms`. */
async function eventually(check, ms = 15_000) {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error("condition never held");
    await settle(200);
  }
}

const notice = (page, text) =>
  page.locator("[data-notice-id]").filter({ hasText: text });
const companions = (page) => page.locator("[data-companion]");
const uidOf = (page) =>
  page.evaluate(() =>
    Object.keys(localStorage)
      .find(
        (k) =>
          k.startsWith("glimmet_den_badges_") &&
          k !== "glimmet_den_badges_guest",
      )
      ?.slice("glimmet_den_badges_".length),
  );

async function openChaos(page) {
  await page.getByRole("button", { name: "Chaos Mode" }).click();
  await page.getByRole("heading", { name: "Glimmet Sanctuary" }).waitFor();
}

async function adopt(page, species, name = "") {
  const before = await companions(page).count();
  await page.getByLabel("Pet Name").fill(name);
  await page.locator(`[data-adopt="${species}"]`).click();
  await page.waitForFunction(
    (n) => document.querySelectorAll("[data-companion]").length === n,
    before + 1,
  );
}

/** Activates a control inside a companion's hover card by keyboard. */
async function cardButton(page, companion, name) {
  await companion.locator(".gc-body").focus();
  const button = companion.getByRole("button", { name, exact: true });
  await button.focus();
  await button.press("Enter");
}

/** The position the companion is drawn at, in percent of the window. */
async function positionOf(companion) {
  return positionIn(await companion.evaluate((el) => el.style.transform));
}

/** The position a companion's transform places it at. */
function positionIn(transform) {
  // The browser may reorder a calc()'s terms: find the vw and vh parts.
  const x = /(-?[\d.]+)vw/.exec(transform)?.[1];
  const y = /(-?[\d.]+)vh/.exec(transform)?.[1];
  assert.ok(x && y, `a position in ${transform}`);
  return { x: Number(x), y: Number(y) };
}

describe("companions", { timeout: 240_000 }, () => {
  test("adopt, pet, feed, drag (kept across a reload), a chaos shortcut, leave", async () => {
    const { close, page } = await newProfile({ reducedMotion: "reduce" });
    try {
      const email = `keeper-${Date.now()}@example.test`;
      await signUp(page, email);
      await openChaos(page);
      await page.getByText("0 / 15 Active Friends").waitFor();

      await adopt(page, "cat", "  Sparky  ");
      await notice(page, "Sparky adopted!").waitFor();
      await page.getByText("1 / 15 Active Friends").waitFor();
      assert.equal(await page.getByLabel("Pet Name").inputValue(), "");
      const sparky = companions(page).first();
      assert.equal(await sparky.getAttribute("data-species"), "cat");

      // Pet: one love, the card shows it.
      await cardButton(page, sparky, "Pet");
      await sparky.getByText("❤️ Mmm... Nice... ❤️").waitFor();
      await sparky.getByText("Lv. 1 | 1 XP").waitFor();

      // Feed: two more love, or a refusal that changes nothing.
      await cardButton(page, sparky, "Feed");
      const fed = sparky.getByText("😋 TASTY CODE! 😋");
      const refused = sparky.getByText("I HATE THIS FOOD! 💢");
      await fed.or(refused).waitFor();
      const xp = (await fed.count()) > 0 ? 3 : 1;
      await sparky.getByText(`Lv. 1 | ${xp} XP`).waitFor();

      // Drag by the mouse (once the petting is over): the drop is stored
      // and survives a reload.
      await sparky
        .locator('.gc-body[data-size="large"]')
        .waitFor({ state: "detached" });
      const box = await sparky.locator(".gc-body").boundingBox();
      const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(from.x - 60, from.y - 40, { steps: 5 });
      // Picked up: it no longer wanders, so this is where the drop starts from.
      assert.equal(await sparky.getAttribute("data-dragging"), "true");
      const start = await positionOf(sparky);
      await page.mouse.move(from.x - 120, from.y - 90, { steps: 5 });
      await page.mouse.up();
      const dropped = await positionOf(sparky);
      // Moved left and up, inside the drop area.
      assert.ok(
        dropped.x < start.x && dropped.x >= 15 && dropped.y <= 70,
        JSON.stringify({ start, dropped }),
      );
      assert.equal(await sparky.getAttribute("data-dragging"), "false");
      // The drop is stored before the reload reads it back.
      const id = await sparky.getAttribute("data-companion");
      const device = await otherDevice(email);
      try {
        const uid = await uidOf(page);
        await eventually(async () => {
          const stored = await device.read(`users/${uid}/pets/${id}`);
          return (
            Math.abs((stored?.x ?? -1) - dropped.x) < 0.01 &&
            Math.abs((stored?.y ?? -1) - dropped.y) < 0.01
          );
        });
      } finally {
        await device.close();
      }
      // Where it is first drawn after the reload, before a wander (every
      // few seconds) can move it on a slow machine.
      await page.addInitScript(() => {
        window.__firstDrawn = {};
        new MutationObserver(() => {
          for (const el of document.querySelectorAll("[data-companion]")) {
            const id = el.getAttribute("data-companion");
            if (!(id in window.__firstDrawn) && el.style.transform)
              window.__firstDrawn[id] = el.style.transform;
          }
        }).observe(document, {
          subtree: true,
          childList: true,
          attributes: true,
          attributeFilter: ["style"],
        });
      });
      await page.reload();
      const firstDrawn = await page.waitForFunction(
        (companion) => window.__firstDrawn?.[companion],
        id,
      );
      const reloaded = positionIn(await firstDrawn.jsonValue());
      assert.ok(
        Math.abs(reloaded.x - dropped.x) < 0.01,
        JSON.stringify({ reloaded, dropped }),
      );
      assert.ok(Math.abs(reloaded.y - dropped.y) < 0.01);
      await companions(page)
        .first()
        .getByText(`Lv. 1 | ${xp} XP`)
        .waitFor({ state: "attached" });

      // A chaos shortcut starts a chaos conversation for one persona.
      await openChaos(page);
      await page.getByRole("button", { name: "Get New Fortune" }).click();
      await page.getByText("Chaos Chat Active").first().waitFor();
      await page
        .locator("[data-user-message]")
        .filter({ hasText: "Tell me a funny bug fortune" })
        .waitFor({ timeout: 30_000 });

      // Leave: the companion goes, here and in the cloud.
      await page.screenshot({
        path: path.join(artifacts, "companion-browser.png"),
      });
      await cardButton(page, companions(page).first(), "Leave");
      await page.waitForFunction(
        () => document.querySelectorAll("[data-companion]").length === 0,
      );
      const witness = await otherDevice(email);
      try {
        const uid = await uidOf(page);
        await eventually(
          async () => (await witness.count(`users/${uid}/pets`)) === 0,
        );
      } finally {
        await witness.close();
      }
      await page.reload();
      await workspace(page).waitFor();
      // Back in the chaos conversation once its live query has answered
      // (the companions' query is answered alongside): nobody comes back.
      await page.getByRole("button", { name: "Chaos Mode" }).click();
      await page
        .locator("[data-user-message]")
        .filter({ hasText: "Tell me a funny bug fortune" })
        .waitFor();
      assert.equal(await companions(page).count(), 0);
    } finally {
      await close();
    }
  });

  test("a crowd woken from its naps revolts; an apology in a prompt calms it; Delete Every Pet releases it", async () => {
    const { close, page } = await newProfile({ reducedMotion: "reduce" });
    const email = `crowd-${Date.now()}@example.test`;
    let device;
    try {
      await signUp(page, email);
      await openChaos(page);
      for (let i = 0; i < 15; i++) {
        await page.getByRole("button", { name: "Random" }).click();
        await page.waitForFunction(
          (n) => document.querySelectorAll("[data-companion]").length === n,
          i + 1,
        );
      }
      await page.getByText("Companion Chaos Limit").waitFor();
      assert.equal(
        await page.getByRole("button", { name: "Random" }).count(),
        0,
      );
      await notice(page, "Badge Achieved: It's a Crowd!").waitFor();

      // Another device puts the whole crowd to sleep.
      const uid = await uidOf(page);
      device = await otherDevice(email);
      const ids = await companions(page).evaluateAll((all) =>
        all.map((el) => el.getAttribute("data-companion")),
      );
      for (const id of ids)
        await device.update(`users/${uid}/pets/${id}`, { isNapping: true });
      await page.waitForFunction(
        () =>
          document.querySelectorAll('[data-companion][data-napping="true"]')
            .length >= 10,
      );

      // Five touches, more than 3.5 s apart, wake sleepers angrily.
      const alert = page.getByRole("alertdialog", {
        name: "The Army Has Arrived",
      });
      for (let touch = 0; touch < 8 && !(await alert.isVisible()); touch++) {
        const sleeper = page
          .locator('[data-companion][data-napping="true"] .gc-body')
          .first();
        await sleeper.focus();
        await sleeper.press("Enter");
        if (touch < 4) await page.waitForTimeout(3_800);
        else await alert.waitFor({ timeout: 3_800 }).catch(() => {});
      }
      await alert.waitFor();
      await page.screenshot({
        path: path.join(artifacts, "companion-revolt.png"),
      });

      // Escape hides the alert; the lockdown stays.
      await page.keyboard.press("Escape");
      await alert.waitFor({ state: "hidden" });
      const nav = workspace(page);
      assert.equal(
        await nav.getByRole("button", { name: "Home" }).isDisabled(),
        true,
      );
      assert.equal(
        await nav.getByRole("button", { name: "⚠️ CHAOS" }).isDisabled(),
        true,
      );
      assert.equal(
        await nav.getByRole("button", { name: "Settings" }).isDisabled(),
        true,
      );
      await page.getByRole("button", { name: /^Apologize/ }).waitFor();
      await eventually(
        async () =>
          (await device.read(`users/${uid}`))?.isRevoltActive === true,
      );

      // Sending still works, and saying sorry ends the revolt.
      const input = page.getByLabel("Message");
      await input.fill("I am so sorry, little ones");
      await input.press("Enter");
      await notice(
        page,
        "Apology accepted. The glimmets are calm now! 💖",
      ).waitFor();
      await nav.getByRole("button", { name: "Chaos Mode" }).waitFor();
      assert.equal(
        await nav.getByRole("button", { name: "Home" }).isDisabled(),
        false,
      );
      await eventually(async () => {
        const calm = await device.read(`users/${uid}`);
        return calm?.isRevoltActive === false && calm.angerScore === 0;
      });

      // Delete Every Pet in the settings: the first press arms it, the
      // second releases the whole crowd, here and in the cloud.
      await nav.getByRole("button", { name: "Settings" }).click();
      await page.getByRole("button", { name: "Delete Every Pet" }).click();
      await page
        .getByRole("button", { name: "Confirm Release All Pets?" })
        .click();
      await page.waitForFunction(
        () => document.querySelectorAll("[data-companion]").length === 0,
      );
      await page.getByRole("button", { name: "Delete Every Pet" }).waitFor();
      assert.equal(
        await page
          .getByRole("button", { name: "Delete Every Pet" })
          .isDisabled(),
        true,
      );
      await eventually(
        async () => (await device.count(`users/${uid}/pets`)) === 0,
      );
    } finally {
      await device?.close();
      await close();
    }
  });
});

describe("badges and discoveries", { timeout: 180_000 }, () => {
  test("a badge earned in the settings is announced once and listed; the reset keeps Welcome", async () => {
    const { close, page } = await newProfile();
    try {
      await signUp(page, `badger-${Date.now()}@example.test`);
      await notice(page, "Badge Achieved: Welcome").waitFor();

      await page.getByRole("button", { name: "Settings" }).click();
      await page.getByRole("button", { name: /^Release Name:/ }).click();
      const announced = notice(page, "Badge Achieved: Beta Tester");
      await announced.waitFor();
      assert.equal(await announced.count(), 1);
      assert.equal(await announced.getAttribute("data-notice-style"), "dark");

      await page.getByRole("tab", { name: "Badge Bounty" }).click();
      const tutorial = page.getByRole("dialog", {
        name: "Badge Bounty System",
      });
      await tutorial.waitFor();
      await page.keyboard.press("Escape");
      await tutorial.waitFor({ state: "hidden" });
      await page.locator('[data-partition="elite"]').click();
      await page
        .locator('[data-badge="beta_tester"][data-unlocked="true"]')
        .waitFor();
      await notice(page, "Badge Achieved: Founder").waitFor();
      await page
        .locator('[data-badge="alpha_founder"][data-unlocked="true"]')
        .waitFor();
      await page.getByRole("button", { name: "← Back to Directories" }).click();
      await page.locator('[data-partition="elite"]').getByText("2/3").waitFor();

      // After a reload nothing is announced again, and the tutorial stays closed.
      await page.waitForTimeout(2_500);
      await page.reload();
      await workspace(page).waitFor();
      await page.waitForTimeout(2_500);
      assert.equal(
        await page
          .locator("[data-notice-id]")
          .filter({ hasText: "Badge Achieved" })
          .count(),
        0,
      );

      await page.getByRole("button", { name: "Settings" }).click();
      await page.getByRole("tab", { name: "Badge Bounty" }).click();
      assert.equal(
        await page.getByRole("dialog", { name: "Badge Bounty System" }).count(),
        0,
      );
      await page.getByRole("button", { name: "Reset Badges" }).click();
      const confirm = page.getByRole("alertdialog", { name: "Reset Badges?" });
      await confirm.getByRole("button", { name: "Reset Badges" }).click();
      await notice(page, "Badges reset! 🪲 Welcome survived.").waitFor();
      await page.locator('[data-partition="elite"]').getByText("0/3").waitFor();
      await page
        .locator('[data-partition="overworld"]')
        .getByText("1/5")
        .waitFor();
      await page.locator('[data-partition="elite"]').click();
      await page
        .locator('[data-badge="beta_tester"][data-unlocked="false"]')
        .waitFor();
      await page.getByRole("button", { name: "← Back to Directories" }).click();

      // The next award is announced again.
      await page.getByRole("button", { name: /^Release Name:/ }).click();
      await notice(page, "Badge Achieved: Beta Tester").waitFor();
    } finally {
      await close();
    }
  });

  test("seven presses on the title find the logo's secret once", async () => {
    const { close, page } = await newProfile();
    try {
      await signUp(page, `logo-${Date.now()}@example.test`);
      const title = page.getByRole("button", {
        name: "The Glimmet Den",
        exact: true,
      });
      for (let i = 0; i < 7; i++) await title.click();
      const dialog = page.getByRole("dialog", {
        name: "Secret Easter Egg Discovered!",
      });
      await dialog.getByText("THE LOGO TACTICIAN (7x Title Taps)").waitFor();
      await dialog.getByRole("button", { name: "Accept Swarm Wisdom" }).click();
      await dialog.waitFor({ state: "hidden" });
      for (let i = 0; i < 7; i++) await title.click();
      await page.waitForTimeout(500);
      assert.equal(await dialog.count(), 0);

      await openChaos(page);
      await page.getByText("1 / 3 Eggs Discovered").waitFor();
      await page
        .locator('[data-clue="logo_tacker"][data-unlocked="true"]')
        .getByText("The Logo Tactician")
        .waitFor();
      await page
        .locator('[data-clue="glimmetden_api"][data-unlocked="false"]')
        .getByText("Locked Clue #1")
        .waitFor();
    } finally {
      await close();
    }
  });

  test("the malware prank flashes slowly, and not at all for reduced motion", async () => {
    for (const reducedMotion of ["no-preference", "reduce"]) {
      const { close, page } = await newProfile({ reducedMotion });
      try {
        await signUp(page, `prank-${reducedMotion}-${Date.now()}@example.test`);
        await openChaos(page);
        await page.getByRole("button", { name: /^Install Malware/ }).click();
        await page.getByText("Installing Malware... 66.6%").waitFor();
        const flicker = await page.evaluate(() => {
          const style = getComputedStyle(document.documentElement);
          return {
            name: style.animationName,
            seconds: parseFloat(style.animationDuration),
          };
        });
        if (reducedMotion === "reduce") {
          assert.equal(flicker.name, "none");
        } else {
          // One flash per cycle: at most three a second.
          assert.ok(
            1 / flicker.seconds <= 3,
            `flicker period ${flicker.seconds}s`,
          );
        }
        await page.getByText(/^CRITICAL BREACH!/).waitFor();
        await page
          .locator("[data-user-message]")
          .filter({ hasText: "SYSTEM ERROR: MALWARE DETECTED." })
          .waitFor({ timeout: 20_000 });
        const month = new Intl.DateTimeFormat("en", { month: "long" }).format(
          new Date(),
        );
        await page
          .getByRole("heading", { name: `${month} Fools!` })
          .waitFor({ timeout: 15_000 });
        await page.getByRole("button", { name: "Back to Reality" }).click();
        assert.equal(
          await page.evaluate(() =>
            document.documentElement.classList.contains("gc-malware"),
          ),
          false,
        );
      } finally {
        await close();
      }
    }
  });
});
