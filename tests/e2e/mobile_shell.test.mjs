// The page inside the mobile shell, played by a fake shell bridge object
// installed before the bundle runs: a member signs up through the form, the
// widget's store gets the owner and today's visit, and the shell's back
// button puts the path right, closes the settings panel, then asks to exit;
// "Yes" ends the application through the shell.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  closeProfile,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
} from "./support/index.mjs";

const running = servicePerFile(startSite);

/** The shell's bridge as the page sees it; what the UI did goes to `__shell`. */
function installFakeShell() {
  const shell = { prefs: {}, refreshes: 0, exits: 0, backListeners: [] };
  window.__shell = shell;
  window.__pressBack = () => shell.backListeners.forEach((l) => l());
  window.Capacitor = {
    isNativePlatform: () => true,
    getPlatform: () => "android",
    Plugins: {
      App: {
        addListener: async (event, listener) => {
          if (event === "backButton") shell.backListeners.push(listener);
          return {
            remove: async () => {
              shell.backListeners = shell.backListeners.filter(
                (l) => l !== listener,
              );
            },
          };
        },
        exitApp: async () => void shell.exits++,
      },
      Preferences: {
        get: async ({ key }) => ({ value: shell.prefs[key] ?? null }),
        set: async ({ key, value }) => void (shell.prefs[key] = value),
      },
      GlimmetWidget: { refresh: async () => void shell.refreshes++ },
    },
  };
}

test("the shell's back button closes settings, then asks to exit and exits", async () => {
  const { context, page } = await sitePage(running.browser, running.service, {
    viewport: { width: 1280, height: 900 },
  });
  try {
    await context.addInitScript(installFakeShell);
    const email = `shell-${Date.now()}@example.test`;
    await signUpThroughForm(page, running.service.url, {
      name: "Mia Mobile",
      email,
      password: "secret-pass-1",
    });
    const shell = () => page.evaluate(() => window.__shell);

    // The widget's store follows the signed-in member and today's visit.
    await page.waitForFunction(
      () =>
        window.__shell.prefs.glimmetden_active_owner &&
        window.__shell.prefs.glimmetden_visits,
    );
    const today = await page.evaluate(() => {
      const d = new Date();
      const pad = (n) => String(n).padStart(2, "0");
      return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    });
    const { prefs, refreshes } = await shell();
    assert.equal(prefs.glimmetden_pets_owner, prefs.glimmetden_active_owner);
    assert.deepEqual(JSON.parse(prefs.glimmetden_visits), [today]);
    assert.ok(Array.isArray(JSON.parse(prefs.glimmetden_pets)));
    assert.ok(refreshes > 0, "the widget was asked to refresh");

    await page.getByRole("button", { name: "Settings" }).click();
    const settings = page.getByRole("dialog", { name: "Settings" });
    await settings.waitFor();
    await settings.getByText("Vey'Wisp(Satchel'Wisp) 1.1.6").first().waitFor();

    // Inside the shell the application lives at /app.html: that comes first.
    await page.evaluate(() => window.__pressBack());
    await page.waitForURL((url) => url.pathname === "/app.html");
    assert.equal(await settings.isVisible(), true);

    await page.evaluate(() => window.__pressBack());
    await settings.waitFor({ state: "detached" });

    const exit = page.getByRole("alertdialog", { name: "Exit Glimmet Den?" });
    await page.evaluate(() => window.__pressBack());
    await exit.waitFor();
    // A press while it is open closes it again.
    await page.evaluate(() => window.__pressBack());
    await exit.waitFor({ state: "detached" });

    await page.evaluate(() => window.__pressBack());
    await exit
      .getByText(
        "Your cybernetic companions will hibernate back into standby mode. Exit the control core?",
      )
      .waitFor();
    assert.equal((await shell()).exits, 0);
    await exit.getByRole("button", { name: "Yes" }).click();
    await page.waitForFunction(() => window.__shell.exits === 1);
  } finally {
    await closeProfile(context);
  }
});
