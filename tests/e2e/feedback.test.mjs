// A member votes on a reply with the keyboard and gives a reason, and sends
// the feedback form: mailed through the SMTP fake, with the mail refused
// (the form warns and still succeeds), and offline (queued on the device,
// stored exactly once when the network returns). Against the real API
// service and cloud; what landed is read back through the cloud client.
import assert from "node:assert/strict";
import { after, test } from "node:test";

import { startSmtpFake } from "../fakes/smtp_fake.mjs";
import {
  bundleCloudClient,
  loadCloudClient,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
} from "./support/index.mjs";

const MEMBER = {
  name: "Vera Voter",
  email: "voter@example.test",
  password: "secret-pass-1",
};
const SMTP = { user: "den@example.test", password: "app-password-1" };

let smtp;
let page;
let context;
let site;
let clientScript;

servicePerFile(
  async () => {
    smtp = await startSmtpFake(SMTP);
    return startSite({
      providers: true,
      env: {
        SMTP_URL: smtp.url,
        SMTP_ALLOW_PLAINTEXT: "true",
        GMAIL_USER: SMTP.user,
        GMAIL_APP_PASSWORD: SMTP.password,
        FEEDBACK_EMAIL: "team@example.test",
      },
    });
  },
  async ({ browser, service }) => {
    site = service;
    clientScript = await bundleCloudClient();
    ({ page, context } = await sitePage(browser, service, {
      viewport: { width: 1280, height: 900 },
    }));
  },
);
after(() => smtp?.close());

/** The member's feedback records as the cloud holds them. */
async function storedFeedback() {
  const reader = await context.newPage();
  try {
    await reader.goto(`${site.url}/cloud/v1/jwks.json`);
    await loadCloudClient(reader, clientScript);
    return await reader.evaluate(
      async ([email, password]) => {
        const client = glimmetCloudTest.open();
        await client.auth.signInWithEmail(email, password);
        const found = await client.db.getDocs(
          { collection: "feedback" },
          "server",
        );
        return found.docs.map((d) => ({ id: d.id, ...d.data() }));
      },
      [MEMBER.email, MEMBER.password],
    );
  } finally {
    await reader.close();
  }
}

async function eventually(read, accept, what) {
  for (let i = 0; i < 100; i += 1) {
    const value = await read();
    if (accept(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`never happened: ${what}`);
}

const focusedName = () =>
  page.evaluate(() => document.activeElement?.getAttribute("aria-label"));

test("a new member signs up and gets a reply from Flash", async () => {
  await signUpThroughForm(page, site.url, MEMBER);
  await page.getByRole("button", { name: "Switch to Single-Persona" }).click();
  await page
    .getByRole("group", { name: "Persona" })
    .getByRole("button", { name: "Flash" })
    .click();
  await page.getByLabel("Message").fill("Tell me about moths.");
  await page.getByLabel("Message").press("Enter");
  await page.waitForSelector('[data-reply-card][data-status="done"]');
});

test("a bad vote and its reason, cast with the keyboard, land in the cloud", async () => {
  const card = page.locator("[data-reply-card]").first();
  await card.focus();
  await page.keyboard.press("Tab");
  assert.equal(await focusedName(), "Good Response");
  await page.keyboard.press("Tab");
  assert.equal(await focusedName(), "Bad Response");
  await page.keyboard.press("Enter");
  await page.getByText("Feedback received! Tell us why below... ❤️").waitFor();
  assert.equal(
    await card.getByRole("button", { name: "Bad Response" }).isDisabled(),
    true,
  );
  assert.equal(
    await card.getByRole("button", { name: "Good Response" }).isDisabled(),
    true,
  );
  const reasons = card.getByRole("group", {
    name: "Why was this response bad?",
  });
  await reasons.getByRole("button", { name: "Hallucinated" }).click();
  await page.getByText('Reason saved: "Hallucinated". Thank you! ❤️').waitFor();
  await reasons.getByRole("button", { name: "● Hallucinated" }).waitFor();

  const [vote] = await eventually(
    storedFeedback,
    (records) => records.some((r) => r.reason === "Hallucinated"),
    "the reason stored",
  );
  assert.equal(vote.feedbackType, "bad");
  assert.equal(vote.persona, "flash");
  assert.equal(vote.userPrompt, "Tell me about moths.");
  assert.equal(vote.userEmail, MEMBER.email);
  assert.notEqual(vote.chatId, "temporary");

  // The vote is kept on the device: after a reload both buttons stay off.
  await page.reload();
  const again = page.locator("[data-reply-card]").first();
  await again.focus();
  assert.equal(
    await again.getByRole("button", { name: "Good Response" }).isDisabled(),
    true,
  );
});

async function openFeedbackForm() {
  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("tab", { name: "Feedback & Bug Reports" }).click();
  return page.getByRole("form", { name: "Feedback & Bug Reports" });
}

async function sendForm(form, message) {
  await form.getByRole("button", { name: "Report Bug" }).click();
  await form.getByRole("button", { name: "4 Stars" }).click();
  await form
    .getByRole("textbox", { name: /Tell us what happened/ })
    .fill(message);
  await form.getByRole("button", { name: "Transmit Feedback" }).click();
}

test("the dashboard below the form counts the vote and lists it", async () => {
  await openFeedbackForm();
  const dashboard = page.getByRole("region", { name: "Developer Dashboard" });
  const totals = dashboard.locator('[aria-label="Totals"]');
  await dashboard.getByText("A user reported an issue with Flash").waitFor();
  assert.match(await totals.textContent(), /Total Responses1/);
  assert.match(await totals.textContent(), /Approval Rating0%/);
  assert.match(await totals.textContent(), /Top PerformerFlash/);
  const flash = dashboard.locator('[data-persona-tile="flash"]');
  assert.match(await flash.textContent(), /👎 1/);
  assert.match(await flash.textContent(), /▼ -80% NERF/);
  assert.match(
    await dashboard.getByText(/Distribution of the 1 negative/).textContent(),
    /1 negative feedback votes/,
  );
  assert.match(await dashboard.textContent(), /Hallucinated: 1 \(100%\)/);
});

test("the form's feedback is stored and mailed", async () => {
  const form = page.getByRole("form", { name: "Feedback & Bug Reports" });
  await form.getByRole("button", { name: "Transmit Feedback" }).click();
  await page.getByText("Please enter your message before sending.").waitFor();

  await sendForm(form, "The moth reply was made up.");
  await page
    .getByText("Feedback submitted directly to live network!")
    .waitFor();
  await page.getByRole("heading", { name: "Feedback Submitted!" }).waitFor();
  const mail = await eventually(
    async () => smtp.messages,
    (all) => all.length === 1,
    "one mail",
  );
  assert.match(mail[0].data, /Category: bug/);
  assert.match(mail[0].data, /Rating: 4/);
  assert.match(mail[0].data, /The moth reply was made up\./);
  assert.match(mail[0].to.join(), /team@example\.test/);
  const stored = await storedFeedback();
  const record = stored.find(
    (r) => r.message === "The moth reply was made up.",
  );
  assert.equal(record.category, "bug");
  assert.equal(record.email, MEMBER.email);
  assert.equal(record.isOffline, false);
  // The form's record shares the collection but is no vote.
  const totals = page
    .getByRole("region", { name: "Developer Dashboard" })
    .locator('[aria-label="Totals"]');
  assert.match(await totals.textContent(), /Total Responses1/);
});

test("a refused mail is reported and the feedback still counts as sent", async () => {
  smtp.failData(true);
  try {
    await page.getByRole("button", { name: "Submit Another" }).click();
    const form = page.getByRole("form", { name: "Feedback & Bug Reports" });
    await sendForm(form, "Second thought about moths.");
    await page
      .getByText(
        "Feedback was saved, but the email notification could not be sent.",
      )
      .waitFor();
    await page
      .getByText("Feedback submitted directly to live network!")
      .waitFor();
  } finally {
    smtp.failData(false);
  }
});

test("offline feedback waits on the device and is stored once when the network returns", async () => {
  await page.getByRole("button", { name: "Submit Another" }).click();
  const form = page.getByRole("form", { name: "Feedback & Bug Reports" });
  await context.setOffline(true);
  await form.getByText(/^Offline:/).waitFor();
  await sendForm(form, "Written on a plane.");
  await page
    .getByText("Saved offline. Feedback will sync when connection returns.")
    .waitFor();
  const queued = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("glimmet_den_pending_feedback")),
  );
  assert.equal(queued.length, 1);

  await context.setOffline(false);
  await page.getByText("Queued feedback synced successfully!").waitFor();
  assert.equal(
    await page.evaluate(() =>
      localStorage.getItem("glimmet_den_pending_feedback"),
    ),
    null,
  );
  const stored = (await storedFeedback()).filter(
    (r) => r.message === "Written on a plane.",
  );
  assert.equal(stored.length, 1);
  assert.equal(stored[0].isOffline, true);
  assert.ok(stored[0].syncedAt, "syncedAt set");
  assert.equal(stored[0].id, queued[0].queueId);
});
