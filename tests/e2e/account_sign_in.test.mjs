// Sign-in and the account record in Chromium: the built UI served by the
// real server, accounts and documents in the real cloud service.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { launchBrowser, startServer } from "./server.mjs";

const root = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../..",
);
const binDir = process.env.GLIMMET_BIN_DIR ?? path.join(root, "build/bin");
const dataDir = mkdtempSync(path.join(tmpdir(), "glimmet-account-e2e-"));
let server;
let cloudOrigin; // where /cloud answers: the server itself, or a standalone service
let standalone;
let browser;

/** A standalone cloud service for servers built without the embedded one. */
async function startStandaloneCloud() {
  const program =
    process.env.GLIMMET_CLOUD_PROGRAM ?? path.join(binDir, "glimmet-cloud");
  assert.ok(existsSync(program), `no glimmet-cloud at ${program}`);
  const child = spawn(program, [], {
    cwd: dataDir,
    env: {
      ...process.env,
      CLOUD_DATA_DIR: path.join(dataDir, "standalone"),
      PORT: "0",
      HOST: "127.0.0.1",
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  const port = await new Promise((resolve, reject) => {
    const read = (chunk) => {
      output += chunk;
      const match = /Cloud service running on http:\/\/localhost:(\d+)/.exec(
        output,
      );
      if (match) resolve(Number(match[1]));
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.once("exit", (code) =>
      reject(new Error(`glimmet-cloud exited ${code}: ${output}`)),
    );
  });
  return {
    origin: `http://127.0.0.1:${port}`,
    async stop() {
      child.kill("SIGTERM");
      await once(child, "exit");
    },
  };
}

before(async () => {
  server = await startServer({ CLOUD_DATA_DIR: dataDir });
  const probe = await fetch(`${server.url}/cloud/v1/jwks.json`);
  const keys = probe.ok ? await probe.json().catch(() => ({})) : {};
  if (Array.isArray(keys.keys)) {
    cloudOrigin = server.url;
  } else {
    standalone = await startStandaloneCloud();
    cloudOrigin = standalone.origin;
  }
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await standalone?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

/** A fresh browser profile; its /cloud requests reach the cloud service and are recorded. */
async function newProfile() {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    // Past the first-start dialogs: this test is about signing in.
    if (!localStorage.getItem("glimmet_den_device_type")) {
      localStorage.setItem("glimmet_den_device_type", "laptop");
      localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
    }
  });
  const commits = [];
  if (cloudOrigin !== server.url) {
    await context.route(`${server.url}/cloud/**`, async (route) => {
      const url = new URL(route.request().url());
      // The standalone service checks the origin; the page's is the server's.
      const { origin: _origin, ...headers } = route.request().headers();
      try {
        const response = await route.fetch({
          url: `${cloudOrigin}${url.pathname}${url.search}`,
          headers,
          timeout: 60_000,
        });
        await route.fulfill({ response });
      } catch {
        // The profile closed while a long poll was open.
      }
    });
  }
  const isCommit = (request) =>
    new URL(request.url()).pathname === "/cloud/v1/documents/commit";
  const answered = [];
  context.on("request", (request) => {
    if (isCommit(request)) commits.push(JSON.parse(request.postData() ?? "{}"));
  });
  context.on("requestfinished", (request) => {
    if (isCommit(request))
      answered.push(JSON.parse(request.postData() ?? "{}"));
  });
  const page = await context.newPage();
  /** Commits that wrote the synced account fields (the debounced sync). */
  const isSync = (body) =>
    body.writes?.some(
      (w) => w.op === "update" && "visitLog" in (w.fields ?? {}),
    );
  const syncWrites = () => commits.filter(isSync).length;
  /** Sync commits the service has answered. */
  const answeredSyncWrites = () => answered.filter(isSync).length;
  const close = async () => {
    await context.unrouteAll({ behavior: "ignoreErrors" });
    await context.close();
  };
  return { close, page, syncWrites, answeredSyncWrites };
}

const heading = (page, name) => page.getByRole("heading", { level: 1, name });
const status = (page) =>
  page.getByRole("alert").filter({ hasText: "Authentication Status" });
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function signUp(page, { name, email, password }) {
  await page.getByLabel("Trainer Name").fill(name);
  await page.getByLabel("Email Address").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Get My First Pet" }).click();
}

test("a member signs up, stays signed in, signs out and signs in again", async () => {
  const { close, page, syncWrites, answeredSyncWrites } = await newProfile();
  try {
    const email = `neo-${Date.now()}@example.test`;
    await page.goto(`${server.url}/app`);
    await heading(page, "Join the Swarm").waitFor();
    const submit = page.getByRole("button", { name: "Get My First Pet" });
    assert.equal(
      await submit.isDisabled(),
      true,
      "locked until the terms are accepted",
    );
    await page.getByRole("checkbox", { name: /I agree to the/ }).check();

    // Refused input: the form's messages, the button idle again, nobody signed in.
    await signUp(page, {
      name: "Neo",
      email: "neo.example.test",
      password: "secret1",
    });
    await status(page)
      .getByText("That doesn't look like a valid email. Check your spelling!")
      .waitFor();
    await signUp(page, { name: "Neo", email, password: "12345" });
    await status(page)
      .getByText("Your password is too weak! Keep it at least 6 characters.")
      .waitFor();
    assert.equal(await submit.isEnabled(), true);

    await signUp(page, { name: "Neo", email, password: "secret1" });
    await page.getByRole("navigation", { name: "Workspace" }).waitFor();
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
    await page.getByRole("navigation", { name: "Workspace" }).waitFor();
    await settle(3_000);
    assert.equal(syncWrites(), 1);
    assert.equal(await heading(page, "Join the Swarm").count(), 0);

    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("button", { name: "Sign Out Swarm" }).click();
    await heading(page, "Join the Swarm").waitFor();

    await page
      .getByRole("button", { name: "Already have a pet? Log In" })
      .click();
    await heading(page, "Access the Box").waitFor();
    await page.getByLabel("Email Address").fill(email);
    await page.getByLabel("Password", { exact: true }).fill("not-the-password");
    await page.getByRole("button", { name: "Enter the Box" }).click();
    await status(page)
      .getByText("Wrong credentials. Please check your email and password!")
      .waitFor();
    await page.getByLabel("Password", { exact: true }).fill("secret1");
    await page.getByRole("button", { name: "Enter the Box" }).click();
    await page.getByRole("navigation", { name: "Workspace" }).waitFor();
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
    await page.goto(`${server.url}/home-guest`);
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
    await page.waitForURL(`${server.url}/`);
    await page.goto(`${server.url}/app`);
    await heading(page, "Join the Swarm").waitFor();
    await page.getByRole("checkbox", { name: /I agree to the/ }).check();
    await signUp(page, {
      name: "Trinity",
      email: `trinity-${Date.now()}@example.test`,
      password: "secret1",
    });
    await page.getByRole("navigation", { name: "Workspace" }).waitFor();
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
