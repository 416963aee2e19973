// Google sign-in in Chromium: the UI built with a Google client id, served by
// the real server whose cloud trusts the loopback Google stand-in's keys. The
// page's Google Identity Services script is answered in the browser with a
// small stand-in that hands over the identity token the fake signed.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  authStatus as status,
  buildUiWith,
  closeProfile,
  heading,
  launchBrowser,
  profilePastFirstStart,
  recordCommits,
  root,
  settle,
  startGoogleFake,
  startServer,
  terms,
  workspace,
} from "./support/index.mjs";

// The page's Google script, wherever the build points it.
const GSI_SCRIPT = "**/gsi/client*";
const builtUi = path.join(root, "build/e2e-google-ui");
let browser;

/**
 * The UI as a deployment with browser Google sign-in builds it: the client id
 * is fixed at build time, so this build goes to its own folder.
 */
async function buildUiWithGoogleClient(clientId) {
  await buildUiWith(builtUi, { VITE_GOOGLE_CLIENT_ID: clientId });
}

/** A Google stand-in for one person and a server whose cloud trusts it. */
async function startGoogleSite(person) {
  const google = await startGoogleFake(person);
  try {
    const server = await startServer({
      ...google.cloudEnv,
      STATIC_DIR: builtUi,
    });
    return {
      google,
      server,
      async stop() {
        await server.stop();
        await google.stop();
      },
    };
  } catch (error) {
    await google.stop();
    throw error;
  }
}

/**
 * Google Identity Services as the page uses it for the sign-in popup: the
 * person consents at once, and Google answers only the client the token was
 * issued for.
 */
const gsiStandIn = (clientId, credential) => `(() => {
  let options = null;
  window.google = { accounts: { id: {
    initialize(given) { options = given; },
    prompt(notify) {
      if (!options || options.client_id !== ${JSON.stringify(clientId)}) {
        notify?.({ isNotDisplayed: () => true });
        return;
      }
      setTimeout(() => options.callback({ credential: ${JSON.stringify(credential)} }));
    },
  } } };
})();`;

before(async () => {
  // Every stand-in signs for the same audience; one build serves them all.
  const probe = await startGoogleFake("build-probe");
  const clientId = probe.cloudEnv.CLOUD_GOOGLE_CLIENT_IDS;
  await probe.stop();
  await buildUiWithGoogleClient(clientId);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

/**
 * A fresh browser profile on the site. `google` decides how the page's Google
 * script answers: "consents" (the stand-in) or "unreachable".
 */
async function newProfile(site, google) {
  const context = await profilePastFirstStart(browser);
  await context.route(GSI_SCRIPT, (route) =>
    google === "consents"
      ? route.fulfill({
          contentType: "text/javascript",
          body: gsiStandIn(
            site.google.cloudEnv.CLOUD_GOOGLE_CLIENT_IDS,
            site.google.token,
          ),
        })
      : route.abort("internetdisconnected"),
  );
  const commits = recordCommits(context);
  const writes = () => commits.flatMap((commit) => commit.writes ?? []);
  const page = await context.newPage();
  return { close: () => closeProfile(context), page, writes };
}

const button = (page, name) => page.getByRole("button", { name, exact: true });

test("a new person signs up with Google and stays signed in", async () => {
  const person = "pat-newcomer";
  const site = await startGoogleSite(person);
  const { close, page, writes } = await newProfile(site, "consents");
  try {
    await page.goto(`${site.server.url}/app`);
    await heading(page, "Join the Swarm").waitFor();
    const google = button(page, "Sign in with Google");
    assert.equal(await google.isDisabled(), true, "locked until terms");
    await terms(page).check();
    await google.click();
    await workspace(page).waitFor();

    // The new account's document is created with the Google identity.
    const created = () =>
      writes().find((w) => w.op === "merge" && w.data && "createdAt" in w.data);
    for (let i = 0; i < 50 && !created(); i++) await settle(100);
    assert.ok(created(), "the new account's document was written");
    assert.match(created().path, /^users\/[^/]+$/);
    assert.equal(created().data.email, `${person}@example.test`);
    assert.equal(created().data.displayName, person);

    await page.reload();
    await workspace(page).waitFor();
    assert.equal(await heading(page, "Join the Swarm").count(), 0);
  } finally {
    await close();
    await site.stop();
  }
});

test("login with an unknown Google account switches to sign-up", async () => {
  const site = await startGoogleSite("sam-stranger");
  const { close, page } = await newProfile(site, "consents");
  try {
    await page.goto(`${site.server.url}/app`);
    await button(page, "Already have a pet? Log In").click();
    await heading(page, "Access the Box").waitFor();
    await button(page, "Enter with Google").click();

    await status(page)
      .getByText(
        "No account found! Please use 'Sign Up' first to join the swarm.",
      )
      .waitFor();
    await heading(page, "Join the Swarm").waitFor();
    assert.equal(await terms(page).isChecked(), false);
    assert.equal(await button(page, "Sign in with Google").count(), 1);
    assert.equal(await workspace(page).count(), 0);

    // Signed out for good: a reload shows the sign-in screen again.
    await page.reload();
    await heading(page, "Join the Swarm").waitFor();
    assert.equal(await workspace(page).count(), 0);

    // Signing up as asked lets the same person in.
    await terms(page).check();
    await button(page, "Sign in with Google").click();
    await workspace(page).waitFor();
  } finally {
    await close();
    await site.stop();
  }
});

test("without Google's script each Google button says why and is usable again", async () => {
  const site = await startGoogleSite("kim-offline");
  const { close, page } = await newProfile(site, "unreachable");
  const cases = [
    {
      idle: "Play with Play Games",
      message: "Google Identity Services is not loaded",
    },
    {
      idle: "Sign in with Google",
      message: "Firebase: Error (auth/network-request-failed).",
    },
  ];
  try {
    for (const { idle, message } of cases) {
      // Each case on a fresh page: the redirect button comes from its own failure.
      await page.goto(`${site.server.url}/app`);
      await heading(page, "Join the Swarm").waitFor();
      assert.equal(await button(page, "Access via Redirect").count(), 0);
      await terms(page).check();
      await button(page, idle).click();
      await status(page).getByText(message, { exact: true }).waitFor();
      const again = button(page, idle);
      assert.equal(await again.isEnabled(), true, `${idle} usable again`);
      assert.equal(
        await page.locator("section[aria-busy]").getAttribute("aria-busy"),
        "false",
      );
      assert.equal(await button(page, "Access via Redirect").count(), 1);
      assert.equal(await workspace(page).count(), 0);
    }
  } finally {
    await close();
    await site.stop();
  }
});
