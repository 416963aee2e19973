// Live queries at size in Chromium against the real service: every
// subscription of a page shares one long poll, so the page's other requests
// never queue behind them, and the sidebar lists a long history a page at a
// time as the member scrolls.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  bundleCloudClient,
  loadCloudClient,
  servicePerFile,
  signUpThroughForm,
  startSite,
} from "./support/index.mjs";

let site;
let clientScript;
const running = servicePerFile(
  () => startSite(),
  async ({ service }) => {
    site = service;
    clientScript = await bundleCloudClient();
  },
);

/** The /cloud/v1/listen requests of a page: how many were sent, which are open. */
function watchPolls(page) {
  const open = new Set();
  let sent = 0;
  const isPoll = (request) =>
    new URL(request.url()).pathname === "/cloud/v1/listen";
  page.on("request", (request) => {
    if (!isPoll(request)) return;
    sent += 1;
    open.add(request);
  });
  const done = (request) => open.delete(request);
  page.on("requestfinished", done);
  page.on("requestfailed", done);
  return {
    open,
    sent: () => sent,
    /** Waits until exactly one poll is open (an aborted one reports late). */
    async one() {
      while (open.size !== 1)
        await Promise.race(
          ["request", "requestfinished", "requestfailed"].map((event) =>
            page.waitForEvent(event),
          ),
        );
      return [...open][0];
    },
  };
}

test("fifty subscriptions share one long poll, and an /api call answers meanwhile", async () => {
  const context = await running.browser.newContext();
  try {
    await site.connect(context);
    const page = await context.newPage();
    await page.route(`${site.url}/live-test`, (route) =>
      route.fulfill({
        contentType: "text/html",
        body: "<!doctype html><title>live</title>",
      }),
    );
    await page.goto(`${site.url}/live-test`);
    await loadCloudClient(page, clientScript);
    const polls = watchPolls(page);
    await page.evaluate(async () => {
      const client = glimmetCloudTest.open();
      const { user } = await client.auth.signInAnonymously();
      window.client = client;
      window.delivered = new Set();
      await new Promise((resolve) => {
        for (let i = 0; i < 50; i++) {
          client.db.onDocSnapshot(`users/${user.uid}/cards/c${i}`, (s) => {
            if (s.metadata.fromCache) return;
            window.delivered.add(i);
            if (window.delivered.size === 50) resolve();
          });
        }
      });
    });
    // Every subscription has its result and the one poll waits for changes:
    // the first poll brought them all, the second waits.
    await page.waitForFunction(() => window.delivered.size === 50);
    const waiting = await polls.one();
    assert.ok(polls.sent() <= 3, `${polls.sent()} polls for 50 subscriptions`);

    const health = await page.evaluate(async () => {
      const answer = await fetch("/api/diagnostics/health");
      return answer.status;
    });
    assert.equal(health, 200);
    // Answered while the poll was still waiting: it did not queue behind it.
    assert.ok(polls.open.has(waiting), "the long poll is still open");
    assert.equal(polls.open.size, 1);
  } finally {
    await context.close();
  }
});

test("a member's sidebar lists sixty conversations a page at a time as they scroll", async () => {
  const context = await running.browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  try {
    await site.connect(context);
    const page = await context.newPage();
    const polls = watchPolls(page);
    await signUpThroughForm(page, site.url, {
      name: "Scroll Keeper",
      email: "scroll-keeper@example.test",
      password: "correct horse 42",
    });
    // Sixty older conversations, written from another window of the device.
    await loadCloudClient(page, clientScript);
    await page.evaluate(async () => {
      const client = glimmetCloudTest.open();
      const uid = client.currentUser().uid;
      const batch = client.db.batch();
      for (let i = 1; i <= 60; i++) {
        batch.set(`chats/history-${String(i).padStart(2, "0")}`, {
          userId: uid,
          isChaos: false,
          title: `History ${i}`,
          createdAt: { seconds: 1_700_000_000 + i, nanoseconds: 0 },
          updatedAt: { seconds: 1_700_000_000 + i, nanoseconds: 0 },
        });
      }
      await batch.commit();
    });
    const sidebar = page.getByRole("navigation", { name: "Conversations" });
    // The newest fifty come first; the oldest ten wait below.
    await sidebar.getByText("History 60", { exact: true }).waitFor();
    await sidebar.getByText("History 11", { exact: true }).waitFor();
    assert.equal(
      await sidebar.getByText("History 10", { exact: true }).count(),
      0,
    );
    const more = sidebar.getByRole("status");
    await more.waitFor();

    await more.scrollIntoViewIfNeeded();
    await sidebar.getByText("History 1", { exact: true }).waitFor();
    await more.waitFor({ state: "detached" });
    const titles = await sidebar
      .locator("li")
      .allTextContents()
      .then((rows) => rows.filter((row) => row.includes("History ")));
    assert.equal(titles.length, 60);
    assert.match(titles[0], /History 60/);
    assert.match(titles.at(-1), /History 1\b/);
    // The workspace's own live queries share one listening connection too.
    await polls.one();
  } finally {
    await context.close();
  }
});
