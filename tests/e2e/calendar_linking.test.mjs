// Linked calendars in Chromium: a member signs up on the sign-in screen,
// links two Google accounts through the consent window (the loopback
// Google fakes), sees today's events, adds one to both calendars, deletes
// one, watches a refused account turn "Expired" while the other keeps
// loading, and reconnects it. The UI is built with the fakes' addresses
// as its Google settings; the API service relays to the fake Calendar API.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { startCalendarServices } from "../../ui/calendars/testing/startCalendarServices.mjs";
import {
  buildUiWith,
  closeProfile,
  fillSignUp,
  heading,
  profilePastFirstStart,
  root,
  servicePerFile,
  terms,
  workspace,
  passAgeGate,
} from "./support/index.mjs";

const builtUi = path.join(root, "build/e2e-calendar-ui");
const artifacts = path.join(root, "build/test-artifacts");

// The UI as a deployment builds it, its Google addresses pointing at the fakes.
const file = servicePerFile(() => {
  mkdirSync(artifacts, { recursive: true });
  return startCalendarServices({
    staticDir: builtUi,
    beforeServer: (google) =>
      buildUiWith(builtUi, {
        VITE_GOOGLE_OAUTH_URL: google.GOOGLE_OAUTH_URL,
        VITE_GOOGLE_CALENDAR_API_URL: google.GOOGLE_CALENDAR_API_URL,
      }),
  });
});

const ANA = "ana.calendar@example.test";
const BEN = "ben.calendar@example.test";

/** Local time today as Google's dateTime. */
const todayAt = (hours, minutes = 0) => {
  const now = new Date();
  return new Date(
    now.getFullYear(),
    now.getMonth(),
    now.getDate(),
    hours,
    minutes,
  ).toISOString();
};

const button = (scope, name) =>
  scope.getByRole("button", { name, exact: true });
const notice = (page, text) =>
  page.locator("[data-notice-id]").filter({ hasText: text });
const accountRow = (page, email) =>
  page.locator(`[data-linked-account="${email}"]`);

/** Clicks a control that opens the consent window and waits for that window to relay and close. */
async function consentThrough(page, open) {
  const [popup] = await Promise.all([
    page.context().waitForEvent("page"),
    open(),
  ]);
  try {
    // It may have relayed and closed before this line runs.
    if (!popup.isClosed())
      await popup.waitForEvent("close", { timeout: 60_000 });
  } catch (error) {
    const body = await popup.content().catch(() => "(no content)");
    throw new Error(
      `the consent window stayed open at ${popup.url()}:\n${body.slice(0, 2000)}`,
      {
        cause: error,
      },
    );
  }
  return popup;
}

test("a member links two calendars, adds, deletes, loses one to a 401 and reconnects it", async () => {
  const services = file.service;
  await services.addEvent(ANA, {
    summary: "Ana's stand-up",
    description: "<b>Daily</b> sync",
    start: { dateTime: todayAt(9) },
    end: { dateTime: todayAt(9, 15) },
  });
  await services.addEvent(BEN, {
    summary: "Ben's dentist",
    start: { dateTime: todayAt(16) },
    end: { dateTime: todayAt(16, 30) },
  });

  const context = await profilePastFirstStart(file.browser);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  const consoleLines = [];
  page.on("console", (message) => consoleLines.push(message.text()));
  const calendarCalls = [];
  page.on("request", (request) => {
    if (new URL(request.url()).pathname === "/api/calendar/proxy")
      calendarCalls.push(JSON.parse(request.postData() ?? "{}"));
  });
  try {
    // Sign up on the sign-in screen.
    await page.goto(`${services.url}/app`);
    await heading(page, "Join the Swarm").waitFor();
    await terms(page).check();
    await fillSignUp(page, {
      name: "Cal",
      email: `cal-${Date.now()}@example.test`,
      password: "correct horse 42",
    });
    await workspace(page).waitFor();
    await passAgeGate(page);

    // Settings, general tab: the toggle, then the accounts.
    await page.getByRole("button", { name: "Settings" }).click();
    const card = page.getByRole("group", { name: "Calendar Synchronization" });
    await card.getByRole("switch", { name: /Sync Calendar/ }).check();
    await button(card, "View Synced Accounts").click();
    await card.getByText("Currently Synced Accounts (0/5)").waitFor();
    await card.getByText("No accounts synced").waitFor();

    // A declined consent: the window relays it and closes; nothing is linked.
    await services.decline();
    await consentThrough(page, () =>
      card.getByRole("button", { name: /Google Calendar/ }).click(),
    );
    await notice(page, "Connection cancelled.").waitFor();
    await card.getByText("No accounts synced").waitFor();

    // Two accounts.
    await services.consentAs(ANA, "ana-sub", "Ana");
    await consentThrough(page, () =>
      card.getByRole("button", { name: /Google Calendar/ }).click(),
    );
    await notice(page, "Google account added! 🗓️").waitFor();
    await accountRow(page, ANA).waitFor();
    await services.consentAs(BEN, "ben-sub", "Ben");
    await consentThrough(page, () =>
      card.getByRole("button", { name: /Google Calendar/ }).click(),
    );
    await accountRow(page, BEN).waitFor();
    await card.getByText("Currently Synced Accounts (2/5)").waitFor();

    // Today's events of both.
    await button(card, "📅 Your Calendar Events").click();
    const panel = page.getByRole("dialog", { name: "Your Calendar Events" });
    const events = panel.locator("[data-calendar-event]");
    await events.filter({ hasText: "Ben's dentist" }).waitFor();
    assert.deepEqual(
      await events.evaluateAll((rows) =>
        rows.map((row) => row.querySelector("p")?.textContent),
      ),
      ["Ana's stand-up", "Ben's dentist"],
    );
    await panel.getByText("Daily sync").waitFor(); // the description as plain text

    // An event for both calendars.
    await button(panel, "Add Event").click();
    await panel.getByPlaceholder("What's happening?").fill("Team picnic");
    await button(panel, "Deploy Event").click();
    const chooser = page.getByRole("dialog", { name: "Choose Calendars" });
    const toggles = chooser.getByRole("switch");
    assert.equal(await toggles.count(), 2);
    for (const toggle of await toggles.all())
      assert.equal(await toggle.isChecked(), true);
    await button(chooser, "Confirm Add").click();
    await notice(page, "Event added to selected calendars! 🎊").waitFor();
    const picnics = events.filter({ hasText: "Team picnic" });
    await page.waitForFunction(
      () => document.querySelectorAll("[data-calendar-event]").length === 4,
    );
    assert.deepEqual(
      (await picnics.allTextContents())
        .map((text) => (text.includes(ANA) ? "ana" : "ben"))
        .sort(),
      ["ana", "ben"],
    );
    await page.screenshot({ path: path.join(artifacts, "calendar-panel.png") });

    // Delete Ana's picnic.
    await picnics
      .filter({ hasText: ANA })
      .getByRole("button", { name: /Delete/ })
      .click();
    const confirm = page.getByRole("alertdialog", { name: "Delete Event?" });
    await confirm
      .getByText('Are you sure you want to delete "Team picnic"?')
      .waitFor();
    await button(confirm, "Delete").click();
    await notice(page, "Event deleted.").waitFor();
    await page.waitForFunction(
      () => document.querySelectorAll("[data-calendar-event]").length === 3,
    );
    assert.deepEqual(
      (await services.eventsOf(ANA)).map((e) => e.summary),
      ["Ana's stand-up"],
    );

    // Ana's token is refused: the next sync marks her alone.
    await services.failTokensOf(ANA, 401);
    await picnics
      .filter({ hasText: BEN })
      .getByRole("button", { name: /Delete/ })
      .click();
    await button(
      page.getByRole("alertdialog", { name: "Delete Event?" }),
      "Delete",
    ).click();
    await page.waitForFunction(() => {
      const rows = [...document.querySelectorAll("[data-calendar-event]")];
      return rows.length === 1 && rows[0].textContent.includes("Ben's dentist");
    });
    await button(panel, "Back").click();
    await accountRow(page, ANA).getByText("Expired").waitFor();
    assert.equal(await accountRow(page, BEN).getByText("Expired").count(), 0);

    // Reconnect brings her events back.
    await services.consentAs(ANA, "ana-sub", "Ana");
    await consentThrough(page, () =>
      accountRow(page, ANA)
        .getByRole("button", { name: `Reconnect ${ANA}` })
        .click(),
    );
    await notice(page, "Account reconnected!").waitFor();
    await accountRow(page, ANA)
      .getByText("Expired")
      .waitFor({ state: "detached" });
    await card.getByText("Currently Synced Accounts (2/5)").waitFor();
    await button(card, "📅 Your Calendar Events").click();
    await events.filter({ hasText: "Ana's stand-up" }).waitFor();
    assert.equal(await events.count(), 2);

    // Every calendar request went through the relay with the account's own token.
    assert.ok(calendarCalls.length >= 8);
    assert.ok(
      calendarCalls.every(
        (call) =>
          call.url.startsWith(services.google.GOOGLE_CALENDAR_API_URL) &&
          /^Bearer ya29\./.test(call.headers.Authorization),
      ),
    );
  } catch (error) {
    console.log(
      consoleLines.filter((line) => line.includes("CALENDAR")).join("\n"),
    );
    throw error;
  } finally {
    await page
      .screenshot({ path: path.join(artifacts, "calendar-journey-end.png") })
      .catch(() => {});
    await closeProfile(context);
  }
});
