// The built UI through the real server in a real browser.
import assert from "node:assert/strict";
import { test } from "node:test";

import { pageFiles, servicePerFile, startServer } from "./support/index.mjs";

const running = servicePerFile(startServer);

test("the entry page loads and reports the API service's health", async () => {
  const page = await running.browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`${running.service.url}/`);
  assert.equal(
    await page.title(),
    "Glimmet Den — Cybernetic Terrarium & Virtual Companions",
  );
  const status = page.getByRole("status");
  // No provider keys in the test environment: none of the nine report healthy.
  await status.filter({ hasText: "of 9 services healthy" }).waitFor();
  assert.deepEqual(errors, []);
  await page.close();
});

test("client-side paths load the same page", async () => {
  const page = await running.browser.newPage();
  for (const route of ["/app", "/auth", "/u/someone", "/shared/abc123"]) {
    const response = await page.goto(`${running.service.url}${route}`);
    assert.equal(response.status(), 200, route);
    assert.equal(await page.locator("#root").count(), 1, route);
  }
  await page.close();
});

test("the page's requests pass the origin rules and are logged", async () => {
  const page = await running.browser.newPage();
  await page.goto(`${running.service.url}/app.html`);
  await page.getByRole("status").filter({ hasText: "healthy" }).waitFor();
  // The page's health request is served and logged (the log is written in
  // batches, so give it a moment).
  const logged = /GET \/api\/diagnostics\/health 200 \(\d+ms\)/;
  for (let i = 0; i < 30 && !logged.test(running.service.log()); i++)
    await new Promise((r) => setTimeout(r, 100));
  assert.match(running.service.log(), logged);
  await page.close();
});

test("the sign-in screen arrives compressed, and a reload fetches only its page again", async () => {
  const context = await running.browser.newContext();
  const page = await context.newPage();
  const ownFiles = () => pageFiles(page);
  const signIn = page.getByRole("heading", { name: "Join the Swarm" });
  await page.goto(`${running.service.url}/app`);
  await signIn.waitFor();
  await page.waitForLoadState("networkidle");
  const first = await ownFiles();
  const code = first.filter((f) => /\.(js|css)$/.test(f.path));
  assert.ok(code.length >= 3, JSON.stringify(first));
  for (const file of [first[0], ...code]) {
    // Sent compressed: fewer bytes on the wire than the file holds.
    assert.ok(file.encoded < file.decoded * 0.6, JSON.stringify(file));
    assert.ok(file.transfer > file.encoded, JSON.stringify(file));
  }

  await page.reload();
  await signIn.waitFor();
  await page.waitForLoadState("networkidle");
  const again = await ownFiles();
  assert.deepEqual(
    again.filter((f) => f.transfer > 0).map((f) => f.path),
    ["/app"],
  );
  // The page itself was only revalidated.
  assert.ok(again[0].transfer < 1024, JSON.stringify(again[0]));
  await context.close();
});
