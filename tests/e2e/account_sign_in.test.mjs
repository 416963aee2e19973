// Sign-in and the account record in Chromium: the built UI served by the
// real server, accounts and documents in the real cloud service.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";

import {
  authStatus as status,
  closeProfile,
  fillSignUp as signUp,
  heading,
  profilePastFirstStart,
  recordCommits,
  root,
  servicePerFile,
  settle,
  signOutToLogin,
  startSite,
  terms,
  workspace,
  passAgeGate,
} from "./support/index.mjs";

const running = servicePerFile(startSite);

/** A fresh browser profile; its /cloud requests reach the cloud service and are recorded. */
async function newProfile() {
  const context = await profilePastFirstStart(running.browser);
  await running.service.connect(context);
  const commits = recordCommits(context);
  const answered = recordCommits(context, "requestfinished");
  const page = await context.newPage();
  /** Commits that wrote the synced account fields (the debounced sync). */
  const isSync = (body) =>
    body.writes?.some(
      (w) => w.op === "update" && "visitLog" in (w.fields ?? {}),
    );
  const syncWrites = () => commits.filter(isSync).length;
  /** Sync commits the service has answered. */
  const answeredSyncWrites = () => answered.filter(isSync).length;
  return {
    close: () => closeProfile(context),
    page,
    syncWrites,
    answeredSyncWrites,
  };
}

test("a member signs up, stays signed in, signs out and signs in again", async () => {
  const { close, page, syncWrites, answeredSyncWrites } = await newProfile();
  try {
    const email = `neo-${Date.now()}@example.test`;
    await page.goto(`${running.service.url}/app`);
    await heading(page, "Join the Swarm").waitFor();
    const submit = page.getByRole("button", { name: "Get My First Pet" });
    assert.equal(
      await submit.isDisabled(),
      true,
      "locked until the terms are accepted",
    );
    // Locked looks locked: greyed, and no pointer over it.
    const look = (button) =>
      button.evaluate((element) => {
        const style = getComputedStyle(element);
        return { cursor: style.cursor, background: style.backgroundColor };
      });
    const locked = await look(submit);
    assert.equal(locked.cursor, "not-allowed");
    // No developer escape hatches on the sign-in screen.
    for (const hatch of [
      "Open in New Tab (Fixes 403 Errors)",
      "Hard Reload",
      "Open New Tab",
    ])
      assert.equal(await page.getByRole("button", { name: hatch }).count(), 0);
    await terms(page).check();
    assert.notDeepEqual(await look(submit), locked);

    // Refused input: the message beside the field it concerns, the button
    // idle again, nobody signed in.
    const describedText = (field) =>
      field.evaluate(
        (element) =>
          document.getElementById(
            element.getAttribute("aria-describedby") ?? "",
          )?.textContent ?? null,
      );
    await signUp(page, {
      name: "Neo",
      email: "neo.example.test",
      password: "secret1",
    });
    await page
      .getByText("That doesn't look like a valid email. Check your spelling!")
      .waitFor();
    assert.equal(
      await describedText(page.getByLabel("Email Address")),
      "That doesn't look like a valid email. Check your spelling!",
    );
    await signUp(page, { name: "Neo", email, password: "12345" });
    await page
      .getByText("Your password is too weak! Keep it at least 6 characters.")
      .waitFor();
    assert.equal(
      await describedText(page.getByLabel("Password", { exact: true })),
      "Your password is too weak! Keep it at least 6 characters.",
    );
    assert.equal(await status(page).count(), 0, "no status box for these");
    await page.screenshot({
      path: path.join(root, "build/test-artifacts/sign-in-field-error.png"),
    });
    assert.equal(await submit.isEnabled(), true);

    await signUp(page, { name: "Neo", email, password: "secret1" });
    await workspace(page).waitFor();
    await passAgeGate(page);
    // Today's visit is written once by the debounced sync.
    for (let i = 0; i < 100 && answeredSyncWrites() === 0; i++)
      await settle(100);
    assert.equal(syncWrites(), 1);
    // Let the page take the answer in (and drop the write from its queue)
    // before reloading; a reload before that replays the write, harmlessly.
    await settle(1_500);

    // After a reload the member is still signed in; the document already holds
    // today's visit, so its snapshot equals the last write and nothing is synced.
    await page.reload();
    await workspace(page).waitFor();
    await settle(3_000);
    assert.equal(syncWrites(), 1);
    assert.equal(await heading(page, "Join the Swarm").count(), 0);

    await signOutToLogin(page);
    await page.getByLabel("Email Address").fill(email);
    await page.getByLabel("Password", { exact: true }).fill("not-the-password");
    await page.getByRole("button", { name: "Enter the Box" }).click();
    await page
      .getByText("Wrong credentials. Please check your email and password!")
      .waitFor();
    await page.getByLabel("Password", { exact: true }).fill("secret1");
    await page.getByRole("button", { name: "Enter the Box" }).click();
    await workspace(page).waitFor();
    // Signed out from the settings, signed in again: the workspace, not the settings.
    await page.getByRole("heading", { name: /^Welcome Neo\b/ }).waitFor();
    assert.equal(
      await page
        .locator('[role="dialog"][aria-labelledby="settings-title"]')
        .count(),
      0,
    );
    await page.screenshot({
      path: path.join(root, "build/test-artifacts/account-workspace.png"),
    });
  } finally {
    await close();
  }
});

test("a guest from /home-guest becomes a full account and the legacy keys go", async () => {
  const { close, page } = await newProfile();
  try {
    await page.goto(`${running.service.url}/home-guest`);
    const leave = page.getByRole("button", { name: "Sign In / Log In" });
    await leave.waitFor();
    const today = new Date().toISOString().slice(0, 10);
    await page.waitForFunction(
      (day) =>
        (localStorage.getItem("glimmet_den_visit_log_guest") ?? "").includes(
          day,
        ),
      today,
    );
    const legacy = [
      "glimmet_den_badges",
      "glimmet_den_visit_log",
      "glimmet_den_age_verified",
    ];
    await page.evaluate(
      (keys) => keys.forEach((k) => localStorage.setItem(k, "old")),
      legacy,
    );

    await leave.click();
    await page.waitForURL(`${running.service.url}/`);
    await page.goto(`${running.service.url}/app`);
    await heading(page, "Join the Swarm").waitFor();
    await terms(page).check();
    await signUp(page, {
      name: "Trinity",
      email: `trinity-${Date.now()}@example.test`,
      password: "secret1",
    });
    await workspace(page).waitFor();
    assert.equal(await leave.count(), 0);
    const left = await page.evaluate(
      (keys) => keys.filter((k) => localStorage.getItem(k) !== null),
      legacy,
    );
    assert.deepEqual(left, []);
  } finally {
    await close();
  }
});
