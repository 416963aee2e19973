// A member whose account has spent the service's daily write quota: the
// live companion list stops with its notice instead of failing silently.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
} from "./support/index.mjs";

const running = servicePerFile(() =>
  startSite({ env: { CLOUD_DAILY_WRITE_QUOTA: "12" } }),
);

test("a spent daily write quota stops the live companion list with its notice", async () => {
  const { close, page } = await sitePage(running.browser, running.service, {
    reducedMotion: "reduce",
  });
  try {
    await signUpThroughForm(page, running.service.url, {
      name: "Ada",
      email: `quota-${Date.now()}@example.test`,
      password: "secret-pass-1",
    });
    await page.getByRole("button", { name: "Chaos Mode" }).click();
    const stopped = page.locator("[data-notice-id]").filter({
      hasText: "Database quota exceeded. Real-time pet state sync stopped.",
    });
    // Each adoption writes; the quota runs out before the fifteenth.
    for (let i = 0; i < 15 && (await stopped.count()) === 0; i++) {
      await page.getByRole("button", { name: "Random" }).click();
      await page.waitForTimeout(700);
    }
    await stopped.waitFor({ timeout: 40_000 });
    await page.waitForFunction(
      () => document.querySelectorAll("[data-companion]").length === 0,
    );
    assert.equal(await stopped.getAttribute("role"), "alert");
  } finally {
    await close();
  }
});
