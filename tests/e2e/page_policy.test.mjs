// The UI under the service's Content-Security-Policy, in Chromium: a new
// member signs up through the form, chats with the personas, asks for a
// weather card and a map, opens the settings; the landing page and the
// public pages load too. No part of any of it is refused by the policy, and
// a script slipped into the page is.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  profilePastFirstStart,
  routePlaceServices,
  sendPrompt,
  servicePerFile,
  signUpThroughForm,
  startSite,
} from "./support/index.mjs";

const SLOW = { timeout: 60_000 };
let services;
let context;
let page;
const violations = [];

servicePerFile(
  () => startSite({ providers: true, places: true }),
  async (running) => {
    services = running.service;
    context = await profilePastFirstStart(running.browser, {
      viewport: { width: 1280, height: 1000 },
    });
    await services.connect(context);
    await routePlaceServices(context, services.places);
    await context.exposeBinding("reportViolation", (_source, violation) =>
      violations.push(violation),
    );
    await context.addInitScript(() =>
      document.addEventListener("securitypolicyviolation", (event) =>
        window.reportViolation(
          `${event.violatedDirective} ${event.blockedURI} ${event.sourceFile}:${event.lineNumber}`,
        ),
      ),
    );
    page = await context.newPage();
    page.setDefaultTimeout(SLOW.timeout);
  },
);

test("the pages carry the policy and the browser's protections", async () => {
  const response = await page.goto(`${services.url}/app`);
  const headers = response.headers();
  assert.match(
    headers["content-security-policy"],
    /script-src 'self' 'sha256-/,
  );
  assert.match(headers["content-security-policy"], /frame-ancestors 'none'/);
  assert.equal(headers["x-content-type-options"], "nosniff");
  assert.equal(headers["x-frame-options"], "DENY");
  assert.equal(headers["referrer-policy"], "strict-origin-when-cross-origin");
});

test("a new member signs up, chats, asks for weather and opens the settings, all allowed", async () => {
  await signUpThroughForm(page, services.url, {
    name: "Ada Lovelace",
    email: "policy@example.test",
    password: "correct horse 42",
  });
  await sendPrompt(page, "hello there", SLOW);
  await page
    .locator("[data-turns] > *")
    .last()
    .locator('[data-reply-card][data-status="loading"]')
    .first()
    .waitFor({ state: "detached", ...SLOW });
  await sendPrompt(page, "weather paris", SLOW);
  await page.getByText("Paris, Île-de-France").first().waitFor(SLOW);
  await page
    .getByRole("button", { name: /Settings/ })
    .first()
    .click();
  await page.getByRole("dialog", { name: "Settings" }).waitFor();
  assert.deepEqual(violations, []);
});

test("the landing page and the public pages load under it", async () => {
  for (const path of ["/", "/u/nobody", "/shared/none"]) {
    await page.goto(`${services.url}${path}`);
    await page.locator("#root > *").first().waitFor();
  }
  assert.deepEqual(violations, []);
});

test("a script injected into the page is refused", async () => {
  await page.goto(`${services.url}/app`);
  await page.locator("#root > *").first().waitFor();
  const ran = await page.evaluate(async () => {
    window.injectedRan = false;
    const script = document.createElement("script");
    script.textContent = "window.injectedRan = true";
    document.body.append(script);
    await new Promise((resolve) => setTimeout(resolve, 100));
    return window.injectedRan;
  });
  assert.equal(ran, false);
  assert.ok(
    violations.some((v) => v.startsWith("script-src")),
    JSON.stringify(violations),
  );
});
