// The built UI through the real server in a real browser.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchBrowser, startServer } from "./server.mjs";

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

test("the entry page loads and reports the API service's health", async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`${server.url}/`);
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
  const page = await browser.newPage();
  for (const route of ["/app", "/auth", "/u/someone", "/shared/abc123"]) {
    const response = await page.goto(`${server.url}${route}`);
    assert.equal(response.status(), 200, route);
    assert.equal(await page.locator("#root").count(), 1, route);
  }
  await page.close();
});

test("the page's requests pass the origin rules and are logged", async () => {
  const page = await browser.newPage();
  await page.goto(`${server.url}/app.html`);
  await page.getByRole("status").filter({ hasText: "healthy" }).waitFor();
  // The page's health request is served and logged (the log is written in
  // batches, so give it a moment).
  const logged = /GET \/api\/diagnostics\/health 200 \(\d+ms\)/;
  for (let i = 0; i < 30 && !logged.test(server.log()); i++)
    await new Promise((r) => setTimeout(r, 100));
  assert.match(server.log(), logged);
  await page.close();
});
