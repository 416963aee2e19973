// The product on PostgreSQL with two glimmet-server instances on one
// database, as behind a load balancer, in Chromium: a member signs up
// through the form on one instance, chats there, and finds the conversation
// on the other instance, where a rename shows live on the first.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  ageDialog,
  heading,
  launchBrowser,
  passAgeGate,
  profilePastFirstStart,
  root,
  sendPrompt,
  signUpThroughForm,
  startServer,
  terms,
} from "./support/index.mjs";

const clusterScript = path.join(root, "tests/support/postgres-cluster");
const clusterFolder = mkdtempSync(path.join(tmpdir(), "glimmet-e2e-cluster-"));
let first;
let second;
let browser;

before(async () => {
  execFileSync(clusterScript, ["start", clusterFolder]);
  const url = readFileSync(path.join(clusterFolder, "url"), "utf8").trim();
  first = await startServer({ CLOUD_DATABASE_URL: url });
  second = await startServer({ CLOUD_DATABASE_URL: url });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await first?.stop();
  await second?.stop();
  execFileSync(clusterScript, ["stop", clusterFolder]);
  rmSync(clusterFolder, { recursive: true, force: true });
});

const sidebar = (page) =>
  page.getByRole("navigation", { name: "Conversations" });

test("a conversation made on one instance is there on the other, and a rename shows live", async () => {
  const member = {
    name: "Shared Keeper",
    email: "shared-keeper@example.test",
    password: "correct horse 42",
  };
  const here = await profilePastFirstStart(browser);
  const there = await profilePastFirstStart(browser);
  try {
    const page = await here.newPage();
    await signUpThroughForm(page, first.url, member);
    const prompt = "Which instance keeps this conversation?";
    await sendPrompt(page, prompt);
    await sidebar(page)
      .getByText(`${prompt.slice(0, 30)}...`)
      .waitFor();

    // The same member signs in on the other instance (a browser profile of
    // its own): the account, its password and the conversation are in the
    // shared database.
    const other = await there.newPage();
    await other.goto(`${second.url}/app`);
    await heading(other, "Join the Swarm").waitFor();
    await terms(other).check();
    await other
      .getByRole("button", { name: "Already have a pet? Log In" })
      .click();
    await heading(other, "Access the Box").waitFor();
    await other.getByLabel("Email Address").fill(member.email);
    await other.getByLabel("Password", { exact: true }).fill(member.password);
    await other.getByRole("button", { name: "Enter the Box" }).click();
    const title = `${prompt.slice(0, 30)}...`;
    const row = sidebar(other).getByText(title);
    // A device that has not seen this member asks for the date of birth first.
    await Promise.race([
      row.waitFor(),
      ageDialog(other)
        .waitFor()
        .then(() => passAgeGate(other)),
    ]);
    await row.waitFor();

    // Renamed there, the first instance's page follows live.
    await row.hover();
    await sidebar(other)
      .getByRole("button", { name: `Rename ${title}` })
      .click();
    const editor = sidebar(other).getByLabel("Conversation title");
    await editor.fill("Kept by both");
    await editor.press("Enter");
    await sidebar(page).getByText("Kept by both").waitFor();
    assert.equal(await sidebar(page).getByText(title).count(), 0);
  } finally {
    await here.close();
    await there.close();
  }
});
