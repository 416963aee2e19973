// A member attaches files to prompts in Chromium against the real API
// service, cloud and Gemini fake: a 9 MB photo, an audio recording (its
// transcript joins the prompt), a 12 MB PDF, a Word file and a text file of
// several MB each ride with a prompt, reach the model, and the turn
// survives a reload. Bad choices are refused with the product's messages.
import assert from "node:assert/strict";
import { test } from "node:test";

import { docxWithText, pdfWithText } from "./support/documents.mjs";
import {
  scriptProvider,
  servicePerFile,
  signUpThroughForm,
  sitePage,
  startSite,
} from "./support/index.mjs";

const MB = 1_048_576;
let page;
let site;

const running = servicePerFile(
  () => startSite({ providers: true }),
  async ({ browser, service }) => {
    site = service;
    ({ page } = await sitePage(browser, service, {
      viewport: { width: 1280, height: 900 },
    }));
  },
);

/** What the Gemini fake was asked, oldest first. */
async function geminiBodies() {
  const response = await fetch(`${site.controlUrl}/requests/gemini`);
  assert.ok(response.ok);
  return (await response.json()).map((r) =>
    typeof r.body === "string" ? JSON.parse(r.body) : r.body,
  );
}
/** The last request to the Gemini fake that carried `prompt`. */
async function askedWith(prompt) {
  const bodies = await geminiBodies();
  const found = bodies.findLast((b) =>
    JSON.stringify(b.contents ?? "").includes(prompt),
  );
  assert.ok(found, `no Gemini request carried "${prompt}"`);
  return found;
}
const textOf = (body) =>
  JSON.stringify(body.contents?.at(-1)?.parts?.map((p) => p.text ?? ""));

async function choose(entry, file) {
  await page.getByRole("button", { name: "Attach", exact: true }).click();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("menuitem", { name: entry }).click();
  await (await chooser).setFiles(file);
}

const composerChip = () =>
  page.locator("[data-attachment-chip]").filter({
    has: page.getByRole("button", { name: /^Remove attachment/ }),
  });

async function sendAndSettle(prompt) {
  const before = await page.locator('section[aria-label="Replies"]').count();
  await page.getByLabel("Message").fill(prompt);
  await page.getByRole("button", { name: "Send" }).click();
  await page.waitForFunction((n) => {
    const turns = document.querySelectorAll('section[aria-label="Replies"]');
    return (
      turns.length === n + 1 &&
      !turns[n].querySelector('[data-status="loading"]')
    );
  }, before);
}

/** A JPEG of noise drawn in the page, between `min` and `max` bytes. */
async function noisyJpeg(min, max) {
  const base64 = await page.evaluate(
    async ([low, high]) => {
      let side = 1800;
      for (let round = 0; round < 8; round += 1) {
        const canvas = new OffscreenCanvas(side, side);
        const context = canvas.getContext("2d");
        const pixels = context.createImageData(side, side);
        for (let i = 0; i < pixels.data.length; i += 65536)
          crypto.getRandomValues(pixels.data.subarray(i, i + 65536));
        for (let i = 3; i < pixels.data.length; i += 4) pixels.data[i] = 255;
        context.putImageData(pixels, 0, 0);
        const blob = await canvas.convertToBlob({
          type: "image/jpeg",
          quality: 1,
        });
        if (blob.size >= low && blob.size <= high) {
          const bytes = new Uint8Array(await blob.arrayBuffer());
          let text = "";
          for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          return btoa(text);
        }
        side = Math.round(side * Math.sqrt((low + high) / 2 / blob.size));
      }
      throw new Error("no JPEG of that size");
    },
    [min, max],
  );
  return Buffer.from(base64, "base64");
}

test("a new member signs up and asks Flash alone", async () => {
  await signUpThroughForm(page, site.url, {
    name: "Ada Attacher",
    email: "attacher@example.test",
    password: "secret-pass-1",
  });
  await page.getByRole("button", { name: "Switch to Single-Persona" }).click();
  await page
    .getByRole("group", { name: "Persona" })
    .getByRole("button", { name: "Flash" })
    .click();
});

test("unsuitable files are refused before anything is sent", async () => {
  await choose("🖼️ Photo", {
    name: "bundle.zip",
    mimeType: "application/zip",
    buffer: Buffer.from("PK"),
  });
  await page.getByText(/^Unsupported file format\./).waitFor();
  await choose("🖼️ Photo", {
    name: "huge.jpg",
    mimeType: "image/jpeg",
    buffer: Buffer.alloc(12 * MB, 1),
  });
  await page
    .getByText(
      "This file is too large to process. Please choose a file under 10 MB.",
    )
    .waitFor();
  const requests = await geminiBodies();
  assert.equal(requests.length, 0);
  assert.equal(await composerChip().count(), 0);

  await choose("📄 File", {
    name: "blank.md",
    mimeType: "",
    buffer: Buffer.from("   \n  "),
  });
  await page.getByText("The document couldn't be read.").first().waitFor();
  // The failed file stays and can be removed.
  await composerChip().getByRole("button").click();
  assert.equal(await composerChip().count(), 0);

  // Chosen again (the picker was reset), it can be sent without its text.
  await choose("📄 File", {
    name: "blank.md",
    mimeType: "",
    buffer: Buffer.from("   \n  "),
  });
  await composerChip().getByText("blank.md").waitFor();
  await sendAndSettle("Is there anything in it?");
  const asked = textOf(await askedWith("Is there anything in it?"));
  assert.doesNotMatch(asked, /ATTACHED DOCUMENT CONTENT/);
  await page
    .locator("[data-user-message]", { hasText: "Is there anything in it?" })
    .getByText("blank.md")
    .waitFor();
});

test("a 9 MB photo reaches the model whole and is stored small", async () => {
  const photo = await noisyJpeg(8.5 * MB, 9.8 * MB);
  await choose("🖼️ Photo", {
    name: "garden.jpg",
    mimeType: "image/jpeg",
    buffer: photo,
  });
  await composerChip().getByText("IMAGE").waitFor();
  await sendAndSettle("What grows in this garden?");

  const asked = await askedWith("What grows in this garden?");
  const inline = asked.contents
    .at(-1)
    .parts.find((p) => p.inlineData ?? p.inline_data);
  const data = (inline.inlineData ?? inline.inline_data).data;
  assert.equal(data, photo.toString("base64"));

  await page.reload();
  const shown = page.locator("[data-user-message] img").first();
  await shown.waitFor();
  const src = await shown.getAttribute("src");
  assert.match(src, /^data:image\/jpeg;base64,/);
  assert.ok(src.length < 1_000_000, `stored picture is ${src.length} chars`);
  await page
    .locator("[data-user-message]", { hasText: "What grows in this garden?" })
    .waitFor();
});

test("an audio file is transcribed and its transcript joins the prompt", async () => {
  await scriptProvider(site.controlUrl, "gemini", 200, {
    candidates: [
      {
        content: {
          role: "model",
          parts: [{ text: "Buy oat milk and honey." }],
        },
      },
    ],
  });
  await choose("📄 File", {
    name: "memo.mp3",
    mimeType: "audio/mpeg",
    buffer: Buffer.from("ID3 fake audio frames"),
  });
  await composerChip().getByText("✓ Transcribed").waitFor();
  const transcription = (await geminiBodies()).at(-1);
  assert.equal(
    transcription.contents[0].parts[0].inlineData.data,
    Buffer.from("ID3 fake audio frames").toString("base64"),
  );
  await sendAndSettle("What do I need to buy?");
  assert.match(
    textOf(await askedWith("What do I need to buy?")),
    /\[ATTACHED AUDIO TRANSCRIPT \(memo\.mp3\)\]:\\nBuy oat milk and honey\./,
  );
});

test("a 12 MB PDF, a Word file and a long text file ride with their prompts", async () => {
  const cases = [
    {
      file: {
        name: "harvest.pdf",
        mimeType: "application/pdf",
        buffer: pdfWithText(
          "Quarterly harvest report for the glimmet farms",
          12 * MB,
        ),
      },
      prompt: "Summarise the report.",
      expect:
        /ATTACHED DOCUMENT CONTENT \(harvest\.pdf\)\]:\\nQuarterly harvest report/,
    },
    {
      file: {
        name: "garden.docx",
        mimeType:
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        buffer: docxWithText("The moon garden needs watering on Tuesdays"),
      },
      prompt: "When do I water?",
      expect:
        /ATTACHED DOCUMENT CONTENT \(garden\.docx\)\]:\\nThe moon garden needs watering/,
    },
    {
      file: {
        name: "diary.txt",
        mimeType: "text/plain",
        buffer: Buffer.from(
          `Dear diary. ${"The glimmets sang all night. ".repeat(110_000)}`,
        ),
      },
      prompt: "What happened in the diary?",
      expect: /ATTACHED DOCUMENT CONTENT \(diary\.txt\)\]:\\nDear diary\./,
    },
  ];
  for (const c of cases) {
    await choose("📄 File", c.file);
    await composerChip().getByText("✓ Text Extracted").waitFor();
    await sendAndSettle(c.prompt);
    const asked = textOf(await askedWith(c.prompt));
    assert.match(asked, c.expect);
    if (c.file.name === "diary.txt") assert.ok(asked.length > 3_000_000);
  }

  await page.reload();
  for (const c of cases) {
    await page
      .locator("[data-user-message]", { hasText: c.prompt })
      .getByText(c.file.name)
      .waitFor();
  }
  await page
    .locator("[data-user-message]", { hasText: "What do I need to buy?" })
    .getByText("✓ Transcribed")
    .waitFor();
});

test("a photo attached while a reply is on its way goes out with its own prompt, in turn", async () => {
  // Flash's reply to the first prompt is held back until the photo waits.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  let holding = true;
  const hold = async (route) => {
    if (holding) {
      holding = false;
      await held;
    }
    await route.continue();
  };
  await page.route("**/api/gemini/chat", hold);
  try {
    const before = await page.locator('section[aria-label="Replies"]').count();
    const field = page.getByLabel("Message");
    await field.fill("First, take your time.");
    await field.press("Enter");
    await page
      .locator("[data-user-message]", { hasText: "First, take your time." })
      .waitFor();
    await page.getByRole("button", { name: "Stop" }).waitFor();

    const photo = await noisyJpeg(20_000, 80_000);
    await choose("🖼️ Photo", {
      name: "pond.jpg",
      mimeType: "image/jpeg",
      buffer: photo,
    });
    await composerChip().getByText("IMAGE").waitFor();
    await field.fill("And what lives in this pond?");
    await field.press("Enter");
    // It waits with its photo; the field and the chip are free again.
    await page
      .locator('[data-composer-status="queued"]')
      .getByText(/^1 prompt waits/)
      .waitFor();
    assert.equal(await field.inputValue(), "");
    assert.equal(await composerChip().count(), 0);

    release();
    const turn = page.locator("[data-user-message]", {
      hasText: "And what lives in this pond?",
    });
    await turn.locator("img").waitFor();
    // Both turns answered: the second one's requests have reached the fakes.
    await page.waitForFunction((n) => {
      const turns = document.querySelectorAll('section[aria-label="Replies"]');
      return (
        turns.length === n + 2 &&
        !turns[n + 1].querySelector('[data-status="loading"]')
      );
    }, before);
    const asked = await askedWith("And what lives in this pond?");
    const inline = asked.contents
      .at(-1)
      .parts.find((p) => p.inlineData ?? p.inline_data);
    assert.equal(
      (inline.inlineData ?? inline.inline_data).data,
      photo.toString("base64"),
    );
  } finally {
    release();
    await page.unroute("**/api/gemini/chat", hold);
  }
});
