// A member who forgot the password, in Chromium against the real server and
// cloud: signs up through the form, signs out, asks for a reset link on the
// login form, reads it in the mail the SMTP fake received, sets a new
// password on the link's page and logs in with it; the old password and the
// used link no longer work.
import assert from "node:assert/strict";
import path from "node:path";
import { after, test } from "node:test";

import { startSmtpFake } from "../fakes/smtp_fake.mjs";
import {
  closeProfile,
  heading,
  profilePastFirstStart,
  root,
  servicePerFile,
  signOutToLogin,
  signUpThroughForm,
  startSite,
  workspace,
} from "./support/index.mjs";

const MEMBER = {
  name: "Rita Reset",
  email: "rita.reset@example.test",
  password: "first-password-1",
};
const NEW_PASSWORD = "second-password-2";
const SMTP = { user: "den@example.test", password: "app-password-1" };

let smtp;
const running = servicePerFile(async () => {
  smtp = await startSmtpFake(SMTP);
  return startSite({
    env: {
      SMTP_URL: smtp.url,
      SMTP_ALLOW_PLAINTEXT: "true",
      GMAIL_USER: SMTP.user,
      GMAIL_APP_PASSWORD: SMTP.password,
    },
  });
});
after(() => smtp?.close());

/** The error a field names as its description. */
const noteOf = (field) =>
  field.evaluate(
    (element) =>
      document.getElementById(element.getAttribute("aria-describedby") ?? "")
        ?.textContent ?? null,
  );

async function logIn(page, password) {
  await page.getByLabel("Email Address").fill(MEMBER.email);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Enter the Box" }).click();
}

test("a reset link by mail sets a new password once, and the member logs in with it", async () => {
  const context = await profilePastFirstStart(running.browser);
  await running.service.connect(context);
  const page = await context.newPage();
  try {
    await signUpThroughForm(page, running.service.url, MEMBER);
    await signOutToLogin(page);
    await page.getByLabel("Email Address").fill(MEMBER.email);
    await page.getByRole("button", { name: "Forgot password?" }).click();
    const panel = page.getByRole("region", { name: "Reset your password" });
    assert.equal(
      await panel.getByLabel("Email Address").inputValue(),
      MEMBER.email,
    );
    await panel.getByRole("button", { name: "Send Reset Link" }).click();
    const sent = panel.getByRole("status");
    await sent.waitFor();
    assert.match(await sent.textContent(), /a link to choose a new password/);

    const [mail] = await smtp.waitForMessages(1);
    assert.deepEqual(mail.to, [`<${MEMBER.email}>`]);
    assert.match(
      mail.data,
      /^Subject: Reset your password for The Glimmet Den$/m,
    );
    const link = /(http:\/\/\S+\/reset-password#oobCode=[A-Za-z0-9_-]+)/.exec(
      mail.data,
    )?.[1];
    assert.ok(link, `a reset link in the mail:\n${mail.data}`);

    await page.goto(link);
    await heading(page, "Choose a New Password").waitFor();
    await page.getByText(`For the account ${MEMBER.email}`).waitFor();
    assert.equal(new URL(page.url()).hash, "", "the code left the address");
    const fresh = page.getByLabel("New Password", { exact: true });
    const confirm = page.getByLabel("Confirm New Password", { exact: true });
    await fresh.fill(NEW_PASSWORD);
    await confirm.fill("something else");
    await page.getByRole("button", { name: "Save New Password" }).click();
    await page.getByText("The two passwords do not match.").waitFor();
    assert.equal(await noteOf(confirm), "The two passwords do not match.");
    await confirm.fill(NEW_PASSWORD);
    await page.getByRole("button", { name: "Save New Password" }).click();
    await page.getByText(/Your password is changed/).waitFor();
    await page.screenshot({
      path: path.join(root, "build/test-artifacts/password-reset-saved.png"),
    });

    await page.getByRole("link", { name: "Log In" }).click();
    await heading(page, "Access the Box").waitFor();
    await logIn(page, MEMBER.password);
    const password = page.getByLabel("Password", { exact: true });
    await page
      .getByText("Wrong credentials. Please check your email and password!")
      .waitFor();
    assert.equal(
      await noteOf(password),
      "Wrong credentials. Please check your email and password!",
    );
    await logIn(page, NEW_PASSWORD);
    await workspace(page).waitFor();

    // The link worked once.
    await page.goto(link);
    await page.getByText(/This reset link no longer works/).waitFor();
    assert.equal(
      await page.getByLabel("New Password", { exact: true }).count(),
      0,
    );
  } finally {
    await closeProfile(context);
  }
});
