// Shared Boxes, public profiles, the diagnostics tab, age verification and
// account removal in Chromium against the real API service and its cloud.
// Every journey starts at the sign-in screen and signs up through the form.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  ageDialog,
  bundleCloudClient,
  closeProfile,
  fillSignUp,
  heading,
  loadCloudClient,
  passAgeGate,
  scriptProvider,
  sendPrompt,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
  terms,
  workspace,
} from "./support/index.mjs";

const PASSWORD = "secret-pass-1";
const HOSTILE = [
  "Look: <img src=x onerror=\"window.__pwned='img'\">",
  "[click me](javascript:window.__pwned='link')",
  "<script>window.__pwned='script'</script>",
  "**bold stays bold**",
].join("\n\n");

let clientScript;
const running = servicePerFile(
  () => startSite({ providers: true }),
  async () => {
    clientScript = await bundleCloudClient();
  },
);

const newProfile = () =>
  sitePage(running.browser, running.service, {
    viewport: { width: 1280, height: 900 },
    permissions: ["clipboard-read", "clipboard-write"],
  });

/** A signed-out browser profile of its own. */
async function strangerPage() {
  const context = await running.browser.newContext();
  await running.service.connect(context);
  const scripts = [];
  context.on("request", (request) => {
    if (request.resourceType() === "script") scripts.push(request.url());
  });
  return {
    page: await context.newPage(),
    scripts,
    close: () => closeProfile(context),
  };
}

const email = (label) => `${label}-${Date.now()}@example.test`;

const send = sendPrompt;

/** The member's own cloud client in a page of the same profile. */
async function memberClient(context, address, password) {
  const page = await context.newPage();
  await page.goto(`${running.service.url}/cloud/v1/jwks.json`);
  await loadCloudClient(page, clientScript);
  await page.evaluate(
    async ([mail, secret]) => {
      window.member = glimmetCloudTest.open();
      await window.member.auth.signInWithEmail(mail, secret);
    },
    [address, password],
  );
  return page;
}

const openDiagnostics = async (page) => {
  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("tab", { name: "System & Lab Diagnostics" }).click();
};

describe("shared Boxes and public profiles", () => {
  test("a shared Box opens signed out, inert, without the workspace", async () => {
    const { page, context, close } = await newProfile();
    try {
      await signUpThroughForm(page, running.service.url, {
        name: "Ada",
        email: email("share"),
        password: PASSWORD,
      });
      await send(page, HOSTILE);
      await page.getByRole("button", { name: "Share Box" }).waitFor();
      await page.getByRole("button", { name: "Share Box" }).click();
      await page.getByText("Public Box link copied! 📋").waitFor();
      const link = await page.evaluate(() => navigator.clipboard.readText());
      assert.match(
        link,
        new RegExp(`^${running.service.url}/shared/[0-9a-f-]{36}$`),
      );

      // Alt+S publishes another copy under a new link.
      await page.evaluate(() => navigator.clipboard.writeText(""));
      await page.keyboard.press("Alt+s");
      await page.waitForFunction(async (first) => {
        const text = await navigator.clipboard.readText();
        return text !== "" && text !== first;
      }, link);

      const stranger = await strangerPage();
      try {
        await stranger.page.goto(link);
        await stranger.page.getByText("Public Read-Only Box").waitFor();
        const cards = stranger.page.getByRole("list", {
          name: "Shared messages",
        });
        await cards.getByText("bold stays bold").waitFor();
        await stranger.page.getByText("🔒 Shared Box • Read Only").waitFor();
        // The prompt is the member's card; each reply is labelled by persona.
        const labels = await cards
          .locator("li > p:first-child")
          .allTextContents();
        assert.equal(labels.filter((label) => label === "You").length, 1);
        assert.ok(labels.includes("Flash"), labels.join(", "));
        assert.match(
          await cards
            .locator("li", { hasText: "bold stays bold" })
            .locator("p")
            .first()
            .textContent(),
          /^You$/,
        );
        assert.equal(
          await stranger.page.evaluate(() => window.__pwned),
          undefined,
        );
        assert.equal(await cards.locator("img[onerror], script").count(), 0);
        await cards
          .locator("a", { hasText: "click me" })
          .click()
          .catch(() => {});
        assert.equal(
          await stranger.page.evaluate(() => window.__pwned),
          undefined,
        );
        assert.ok(
          stranger.scripts.every(
            (url) => !/startWorkspace|WorkspaceWithTools/.test(url),
          ),
          `the public page loaded the workspace: ${stranger.scripts.join(" ")}`,
        );

        // An address that is not one share id reads nothing.
        await stranger.page.goto(
          `${running.service.url}/shared/..%2Fusers%2Fx`,
        );
        await stranger.page
          .getByRole("heading", { name: "Box not found 📦" })
          .waitFor();
      } finally {
        await stranger.close();
      }
    } finally {
      await close();
    }
  });

  test("a member's public profile opens at /u/<handle> and agrees with the swarm index", async () => {
    const { page, close } = await newProfile();
    const address = email("profile");
    try {
      await signUpThroughForm(page, running.service.url, {
        name: "Grace",
        email: address,
        password: PASSWORD,
      });
      await openDiagnostics(page);
      const line = await page
        .getByText(/^You are the #\d+th sovereign glimmet core\.$/)
        .textContent();
      const index = line.match(/#(\d+)/)[1];

      await page.getByRole("button", { name: "Back" }).click();

      // The identity card shows the handle the profile upkeep was given.
      await page.getByRole("button", { name: "🪲 View Identity" }).click();
      const card = page.getByRole("dialog", { name: "Identity Card" });
      const profileLink = card.getByRole("link", { name: /\/u\// });
      await profileLink.waitFor();
      const slug = decodeURIComponent(
        (await profileLink.getAttribute("href")).split("/u/")[1],
      );
      assert.match(slug, /^[a-z0-9-]+$/);
      await card.getByText("1990-05-17").waitFor();
      await card.getByRole("button", { name: "Close Identity Card" }).click();

      const stranger = await strangerPage();
      try {
        await stranger.page.goto(
          `${running.service.url}/u/${encodeURIComponent(slug)}`,
        );
        await stranger.page.getByText("Glimmet Den Public Identity").waitFor();
        await stranger.page.getByRole("heading", { name: "Grace" }).waitFor();
        await stranger.page.getByText(`#${index}`, { exact: true }).waitFor();
        await stranger.page
          .getByRole("complementary", { name: "Glimmet Den Lore™" })
          .waitFor();
        assert.equal(
          await stranger.page
            .getByRole("link", { name: "Open App" })
            .getAttribute("href"),
          "/home-guest",
        );
        await stranger.page.goto(`${running.service.url}/u/nobody-here`);
        await stranger.page
          .getByRole("heading", { name: "Profile not found" })
          .waitFor();
      } finally {
        await stranger.close();
      }
    } finally {
      await close();
    }
  });
});

describe("diagnostics tab", () => {
  test("shows a provider marked down after a failing relay", async () => {
    const { page, close } = await newProfile();
    try {
      await signUpThroughForm(page, running.service.url, {
        name: "Lin",
        email: email("diag"),
        password: PASSWORD,
      });
      await scriptProvider(running.service.controlUrl, "xai", 500, {
        error: { message: "upstream exploded" },
      });
      await send(page, "hello everyone");
      await page.getByText("Share Box").waitFor();
      await openDiagnostics(page);
      const panel = page.getByRole("region", {
        name: "Service Connectivity Logs",
      });
      await panel
        .locator('tr[data-status="down"]', { hasText: "Grok" })
        .waitFor({ timeout: 30_000 });
      await page
        .getByRole("region", { name: "Age Warden Protocol" })
        .getByText("Age Warden Cleared", { exact: true })
        .waitFor();

      // The reset signs out and clears the device, but keeps feedback that
      // was promised to sync.
      await page.evaluate(() => {
        localStorage.setItem("glimmet_den_pending_feedback", '[{"id":"f1"}]');
        localStorage.setItem("glimmet_den_theme", "dark");
      });
      await Promise.all([
        page.waitForEvent("load"),
        page.getByRole("button", { name: "Force Sync & Clear Cache" }).click(),
      ]);
      await heading(page, "Join the Swarm").waitFor();
      // The theme choice went (the fresh start writes its default again).
      assert.deepEqual(
        await page.evaluate(() => [
          localStorage.getItem("glimmet_den_pending_feedback"),
          localStorage.getItem("glimmet_den_theme"),
        ]),
        ['[{"id":"f1"}]', "system"],
      );
    } finally {
      await close();
    }
  });
});

describe("age verification and account removal", () => {
  test("the age gate refuses a 9-year-old and lets a 12-year-old in as restricted", async () => {
    const { page, close } = await newProfile();
    try {
      await page.goto(`${running.service.url}/app`);
      await heading(page, "Join the Swarm").waitFor();
      await terms(page).check();
      await fillSignUp(page, {
        name: "Kid",
        email: email("kid"),
        password: PASSWORD,
      });
      const dialog = ageDialog(page);
      await dialog.waitFor();
      const today = new Date();
      const yearsAgo = (n) =>
        `${today.getFullYear() - n}-${String(today.getMonth() + 1).padStart(2, "0")}-${String(today.getDate()).padStart(2, "0")}`;
      const verify = dialog.getByRole("button", {
        name: "Verify & Enter Glimmet Den",
      });
      await dialog.getByLabel(/Date of Birth/).fill(yearsAgo(9));
      await dialog
        .getByText("You must be at least 10 years old to use Glimmet Den.")
        .waitFor();
      assert.equal(await verify.isDisabled(), true);
      await dialog.getByLabel(/Date of Birth/).fill(yearsAgo(12));
      assert.equal(
        await dialog.getByLabel("Calculated Age").inputValue(),
        "12",
      );
      await verify.click();
      await page.getByText("Age verified! Welcome to Glimmet Den.").waitFor();
      await openDiagnostics(page);
      await page
        .getByRole("region", { name: "Age Warden Protocol" })
        .getByText("Restricted", { exact: true })
        .waitFor();
    } finally {
      await close();
    }
  });

  test("Delete Everything and account deletion leave no documents of the account", async () => {
    const { page, context, close } = await newProfile();
    const address = email("gone");
    try {
      await signUpThroughForm(page, running.service.url, {
        name: "Mia",
        email: address,
        password: PASSWORD,
      });
      await send(page, "remember this");
      await page.getByRole("button", { name: "Share Box" }).click();
      await page.getByText("Public Box link copied! 📋").waitFor();
      const link = await page.evaluate(() => navigator.clipboard.readText());
      const shareId = link.split("/").at(-1);

      const own = await memberClient(context, address, PASSWORD);
      const remaining = () =>
        own.evaluate(async (id) => {
          const db = window.member.db;
          const uid = window.member.currentUser().uid;
          const chats = await db.getDocs(
            { collection: "chats", where: [{ field: "userId", value: uid }] },
            "server",
          );
          const share = await db.getDoc(`publicShares/${id}`, "server");
          const record = await db.getDoc(`users/${uid}`, "server");
          return {
            chats: chats.size,
            share: share.exists(),
            record: record.exists(),
          };
        }, shareId);
      assert.deepEqual(await remaining(), {
        chats: 1,
        share: true,
        record: true,
      });

      await openDiagnostics(page);
      page.once("dialog", (dialog) => dialog.accept());
      await page.getByRole("button", { name: "Delete Everything" }).click();
      await page.getByText("All Glimmet Den data erased.").waitFor();
      const afterErase = await remaining();
      assert.equal(afterErase.chats, 0);
      assert.equal(afterErase.share, false);
      // Still signed in; the date of birth went with everything else, so
      // the age gate asks again.
      await passAgeGate(page);
      await page
        .getByRole("tab", { name: "System & Lab Diagnostics" })
        .waitFor();

      await page
        .getByRole("button", { name: "Delete Glimmet Den Account" })
        .click();
      const dialog = page.getByRole("alertdialog", {
        name: "Delete Glimmet Den Account",
      });
      await dialog
        .getByText("Your Google Account will NOT be deleted.")
        .waitFor();
      await dialog.getByRole("button", { name: "Delete My Account" }).click();
      await page.waitForURL(`${running.service.url}/auth`);
      await page
        .getByText("Glimmet Den account deleted successfully.")
        .waitFor()
        .catch(() => {});
      await heading(page, "Join the Swarm").waitFor();

      const refused = await own.evaluate(
        async ([mail, secret]) => {
          const fresh = glimmetCloudTest.open();
          try {
            await fresh.auth.signInWithEmail(mail, secret);
            return "signed in";
          } catch (error) {
            return error.code;
          }
        },
        [address, PASSWORD],
      );
      assert.equal(refused, "auth/invalid-credential");
      const stranger = await strangerPage();
      try {
        await stranger.page.goto(link);
        await stranger.page
          .getByRole("heading", { name: "Box not found 📦" })
          .waitFor();
      } finally {
        await stranger.close();
      }
    } finally {
      await close();
    }
  });
});
