// The UI's cloud client in Chromium against the real glimmet-cloud: the
// session in local storage and the write queue in IndexedDB outlive the
// page, and writes made offline reach the service later.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  bundleCloudClient,
  loadCloudClient,
  servicePerFile,
  startCloud,
} from "./support/index.mjs";

// The service with its data removed after the file's tests.
let origin;
let clientScript;
const running = servicePerFile(
  async () => {
    const service = await startCloud();
    return { ...service, stop: service.dispose };
  },
  async ({ service }) => {
    origin = new URL(service.baseUrl).origin;
    clientScript = await bundleCloudClient();
  },
);

/** A blank page on the service's origin (so no CORS) with the client loaded. */
async function openPage(context) {
  const page = await context.newPage();
  await page.route(`${origin}/cloud-client-test`, (route) =>
    route.fulfill({
      contentType: "text/html",
      body: "<!doctype html><title>cloud</title>",
    }),
  );
  await page.goto(`${origin}/cloud-client-test`);
  await loadCloudClient(page, clientScript);
  return page;
}

test("a write made offline survives closing the page and is sent later", async () => {
  const context = await running.browser.newContext();
  try {
    const first = await openPage(context);
    const uid = await first.evaluate(async () => {
      const client = glimmetCloudTest.open();
      const { user } = await client.auth.signInAnonymously();
      await client.db.setDoc(`users/${user.uid}/notes/online`, { n: 1 });
      window.client = client;
      return user.uid;
    });

    await context.setOffline(true);
    const offline = await first.evaluate(async (uid) => {
      const path = `users/${uid}/notes/offline`;
      void window.client.db.setDoc(path, {
        n: 2,
        at: glimmetCloudTest.serverTimestamp(),
      });
      const local = await window.client.db.getDoc(path);
      const server = await window.client.db.getDoc(path, "server").then(
        () => "answered",
        (error) => `${error.code}: ${error.message}`,
      );
      return { n: local.get("n"), metadata: local.metadata, server };
    }, uid);
    assert.deepEqual(offline.n, 2);
    assert.deepEqual(offline.metadata, {
      hasPendingWrites: true,
      fromCache: true,
    });
    assert.match(offline.server, /^unavailable: .*offline/);
    await first.close();

    await context.setOffline(false);
    const second = await openPage(context);
    const afterReload = await second.evaluate(async () => {
      const client = glimmetCloudTest.open();
      const uid = client.currentUser()?.uid;
      await client.db.waitForPendingWrites();
      const stored = await client.db.getDoc(
        `users/${uid}/notes/offline`,
        "server",
      );
      return {
        uid,
        n: stored.get("n"),
        stamped: typeof stored.get("at")?.seconds,
      };
    });
    assert.deepEqual(afterReload, { uid, n: 2, stamped: "number" });
  } finally {
    await context.close();
  }
});
