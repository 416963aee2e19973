// Chromium for the browser tests, the UI's cloud client as a page script,
// and the set-up every fresh browser profile of a test shares.
import path from "node:path";

import { repoRoot } from "../../../ui/foundation/testing/program.mjs";

const fromUi = (module) =>
  import(path.join(repoRoot, "ui/node_modules", module));

export async function launchBrowser() {
  const { chromium } = await fromUi("playwright-core/index.mjs");
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// The UI's cloud client as one script for a page (window.glimmetCloudTest),
// so tests can sign in or write documents from inside the browser.
export async function bundleCloudClient() {
  const esbuild = await fromUi("esbuild/lib/main.js");
  const bundle = await esbuild.build({
    entryPoints: [
      path.join(repoRoot, "ui/foundation/cloud/testing/browserEntry.ts"),
    ],
    bundle: true,
    format: "iife",
    target: "es2022",
    write: false,
  });
  return bundle.outputFiles[0].text;
}

/**
 * Runs the bundled cloud client in `page`. Evaluated by the browser's
 * debugging protocol rather than added as an inline script tag, which the
 * page's Content-Security-Policy refuses as it would any injected script.
 */
export async function loadCloudClient(page, clientScript) {
  await page.evaluate(clientScript);
}

/**
 * A fresh profile past the first-start dialogs, for tests about what follows;
 * `options` are the browser context's (viewport, time zone, ...).
 */
export async function profilePastFirstStart(browser, options = {}) {
  const context = await browser.newContext(options);
  await context.addInitScript(() => {
    if (!localStorage.getItem("glimmet_den_device_type")) {
      localStorage.setItem("glimmet_den_device_type", "laptop");
      localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
    }
  });
  return context;
}

/** Closes a profile whose routes may still be answering. */
export async function closeProfile(context) {
  await context.unrouteAll({ behavior: "ignoreErrors" });
  await context.close();
}

/**
 * The document commits a profile's pages send: as they are sent, or with
 * "requestfinished" once the service has answered them.
 */
export function recordCommits(context, event = "request") {
  const commits = [];
  context.on(event, (request) => {
    if (new URL(request.url()).pathname === "/cloud/v1/documents/commit")
      commits.push(JSON.parse(request.postData() ?? "{}"));
  });
  return commits;
}

/** A page in a fresh profile past the first start, its /cloud on `site`. */
export async function sitePage(browser, site, options = {}) {
  const context = await profilePastFirstStart(browser, options);
  await site.connect(context);
  const page = await context.newPage();
  return { context, page, close: () => closeProfile(context) };
}
