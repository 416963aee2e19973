// Start-up behaviour of the built UI through the real server in Chromium.
import assert from "node:assert/strict";
import { test } from "node:test";

import { servicePerFile, startServer } from "./support/index.mjs";

const running = servicePerFile(startServer);

test("a first start stores the API origin as the override and calls it by its full address", async () => {
  const context = await running.browser.newContext();
  const page = await context.newPage();
  const apiRequests = [];
  page.on("request", (request) => {
    if (new URL(request.url()).pathname.startsWith("/api/"))
      apiRequests.push(request.url());
  });
  await page.goto(`${running.service.url}/app.html`);
  await page
    .getByRole("status")
    .filter({ hasText: "services healthy" })
    .waitFor();
  const stored = await page.evaluate(() =>
    localStorage.getItem("glimmet_den_custom_api_url"),
  );
  assert.equal(stored, running.service.url);
  assert.equal(apiRequests[0], `${running.service.url}/api/diagnostics/health`);
  await context.close();
});

test("an override pointing at another API service is used", async () => {
  // The other service lists the page's origin among those it allows.
  const pageOrigin = running.service.url.replace("127.0.0.1", "localhost");
  const other = await startServer({ ALLOWED_ORIGINS: pageOrigin });
  const context = await running.browser.newContext();
  try {
    await context.addInitScript(
      (origin) => {
        localStorage.setItem("glimmet_den_custom_api_url", origin + "/");
      },
      other.url.replace("127.0.0.1", "localhost"),
    );
    const page = await context.newPage();
    const seen = [];
    page.on("request", (request) => seen.push(request.url()));
    // So the status line shows its answer.
    await page.goto(`${pageOrigin}/app`);
    await page
      .getByRole("status")
      .filter({ hasText: "services healthy" })
      .waitFor();
    assert.ok(
      seen.includes(
        `${other.url.replace("127.0.0.1", "localhost")}/api/diagnostics/health`,
      ),
      seen.join("\n"),
    );
  } finally {
    await context.close();
    await other.stop();
  }
});

test("corrupt or unreadable preferences leave the UI on defaults", async () => {
  const context = await running.browser.newContext();
  await context.addInitScript(() => {
    localStorage.setItem("glimmet_den_installed_habitats", '["en",');
    localStorage.setItem("glimmet_den_theme", "sepia");
    localStorage.setItem("glimmet_den_custom_api_url", "Glimmetden");
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`${running.service.url}/app`);
  // An override without a scheme is ignored: the request stays on the page's origin.
  await page
    .getByRole("status")
    .filter({ hasText: "services healthy" })
    .waitFor();
  assert.equal(
    await page.evaluate(() =>
      document.documentElement.classList.contains("dark"),
    ),
    false,
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test("a sign-in popup relays its result to the opener once and never starts the application", async () => {
  const context = await running.browser.newContext();
  const opener = await context.newPage();
  await opener.goto(`${running.service.url}/app`);
  await opener.evaluate(() => {
    window.__relayed = [];
    window.addEventListener("message", (event) =>
      window.__relayed.push({ data: event.data, origin: event.origin }),
    );
  });
  const [popup] = await Promise.all([
    opener.waitForEvent("popup"),
    opener.evaluate(
      () => void window.open("/app?code=abc123&state=xyz", "oauth"),
    ),
  ]);
  await popup.waitForEvent("close");
  const relayed = await opener.evaluate(() => window.__relayed);
  assert.deepEqual(relayed, [
    {
      data: {
        type: "GOOGLE_OAUTH_RESPONSE",
        hash: "",
        search: "?code=abc123&state=xyz",
      },
      origin: running.service.url,
    },
  ]);
  await context.close();
});

test("a public profile path with a broken encoding names no profile", async () => {
  const page = await running.browser.newPage();
  await page.goto(`${running.service.url}/u/%E0%A4%A`);
  await page
    .getByRole("heading", { level: 1, name: "Profile not found" })
    .waitFor();
  await page.close();
});
