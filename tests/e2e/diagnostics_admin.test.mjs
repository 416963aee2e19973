// The diagnostics tab as an administrator sees it, in Chromium against the
// real API service and its cloud, with a UI built for a deployment that
// names the administrator: the lab feed, its log and the diagnostic run.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";

import {
  buildUiWith,
  root,
  scriptProvider,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
} from "./support/index.mjs";

const ADMIN = `admin-${Date.now()}@example.test`;
const builtUi = path.join(root, "build/e2e-admin-ui");

const running = servicePerFile(async () => {
  await buildUiWith(builtUi, { VITE_ADMIN_EMAILS: ADMIN });
  return startSite({ providers: true, env: { STATIC_DIR: builtUi } });
});

test("an administrator runs the diagnostics and sees the failing provider", async () => {
  const { page, close } = await sitePage(running.browser, running.service, {
    viewport: { width: 1280, height: 900 },
  });
  try {
    await signUpThroughForm(page, running.service.url, {
      name: "Root",
      email: ADMIN,
      password: "secret-pass-1",
    });
    await scriptProvider(running.service.controlUrl, "xai", 500, {
      error: { message: "upstream exploded" },
    });
    const input = page.getByLabel("Message");
    await input.fill("status check");
    await input.press("Enter");
    await page.getByRole("button", { name: "Share Box" }).waitFor();

    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("tab", { name: "System & Lab Diagnostics" }).click();
    const health = page.getByRole("region", {
      name: "Service Connectivity Logs",
    });
    await health
      .locator('tr[data-status="down"]', { hasText: "Grok" })
      .waitFor({ timeout: 30_000 });

    const feed = page.getByRole("region", { name: "Security & Lab Feed" });
    const log = feed.getByRole("list", { name: "System log" });
    await log.getByText("Kernel initialized: GlimmetOS v0.42.0").waitFor();
    await feed.getByRole("button", { name: "Run Diagnostics" }).click();
    await log.getByText("Diagnostic sequence complete.").waitFor();
    await log.getByText(/Firestore: ONLINE \[Latency: \d+ms\]$/).waitFor();
    await page.getByText("System diagnostic complete!").waitFor();

    // The override raises the level to 5 and the alarm sounds.
    await feed.getByRole("button", { name: "Diagnostic Override" }).click();
    await feed
      .getByRole("group", { name: "Diagnostic Override" })
      .getByRole("button", { name: "5" })
      .click();
    await page.getByText("SYSTEM ATTENTION NEEDED!").waitFor();
    await log.getByText("INTERNAL: Problem Level manually set to 5").waitFor();
    assert.equal(
      await feed
        .getByRole("meter", { name: "Problem level" })
        .getAttribute("aria-valuenow"),
      "5",
    );
    await feed.getByRole("button", { name: "Wipe Internal Feed" }).click();
    await log.getByText("Lab signal is quiet...").waitFor();
  } finally {
    await close();
  }
});
