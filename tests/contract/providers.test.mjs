// The provider fakes as the providers' own official clients see them: each
// client reads the fake's whole and streamed answers and its error bodies as
// it reads the real service's. A fake that drifts from its provider's wire
// format fails here, not in a relay test that trusts it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import Anthropic from "@anthropic-ai/sdk";
import { GoogleGenAI } from "@google/genai";
import OpenAI from "openai";

import {
  builtProgram,
  settingLines,
  startProgram,
} from "../../ui/foundation/testing/program.mjs";

let fakes;
let settings;

before(async () => {
  fakes = startProgram(builtProgram("glimmet-fakes"), ["contract-user", "--providers"], {
    ready: /FAKES_CONTROL_URL=.*\n/,
  });
  await fakes.started;
  settings = settingLines(fakes.output());
});

after(() => fakes?.stop());

async function script(name, order) {
  const response = await fetch(`${settings.FAKES_CONTROL_URL}/script/${name}`, {
    method: "POST",
    body: JSON.stringify(order),
  });
  assert.equal(response.status, 200);
}

// Multi-byte characters, so a cut of a few bytes falls inside them.
const TEXTS = ["Grüße, ", "wörld ", "🙂 — ", "done"];
const FAILURE = { code: 503, type: "overloaded_error", message: "Overloaded" };

describe("openai against the chat-completions fake", () => {
  const client = () =>
    new OpenAI({ apiKey: settings.Open_Ai_Key, baseURL: settings.OPENAI_BASE_URL, maxRetries: 0 });
  const ask = (extra = {}) =>
    client().chat.completions.create({
      model: "gpt-4o-mini",
      messages: [{ role: "user", content: "Hi" }],
      ...extra,
    });

  test("reads a whole completion", async () => {
    const completion = await ask();
    assert.equal(completion.choices[0].message.content, "Reply from gpt-4o-mini");
  });

  for (const [name, order, usage] of [
    ["one event per piece", { texts: TEXTS }, false],
    ["cut every 5 bytes, with usage", { texts: TEXTS, cut: 5 }, true],
  ]) {
    test(`reads a stream: ${name}`, async () => {
      await script("openai", { stream: order });
      const stream = await ask({
        stream: true,
        ...(usage ? { stream_options: { include_usage: true } } : {}),
      });
      let text = "";
      let sawUsage = false;
      for await (const chunk of stream) {
        text += chunk.choices[0]?.delta?.content ?? "";
        if (chunk.usage) sawUsage = true;
      }
      assert.equal(text, TEXTS.join(""));
      assert.equal(sawUsage, usage);
    });
  }

  test("a mid-stream error object ends the stream as an API error", async () => {
    await script("openai", { stream: { texts: ["Half"], error: FAILURE, cut: 3 } });
    const stream = await ask({ stream: true });
    let text = "";
    await assert.rejects(
      (async () => {
        for await (const chunk of stream) text += chunk.choices[0]?.delta?.content ?? "";
      })(),
      (error) => error instanceof OpenAI.APIError && error.message.includes("Overloaded"),
    );
    assert.equal(text, "Half");
  });

  test("reads error bodies: a refused key and a scripted rate limit", async () => {
    const wrong = new OpenAI({ apiKey: "nope", baseURL: settings.OPENAI_BASE_URL, maxRetries: 0 });
    await assert.rejects(
      wrong.chat.completions.create({ model: "m", messages: [] }),
      (error) => error instanceof OpenAI.AuthenticationError && error.code === "invalid_api_key",
    );
    await script("openai", {
      status: 429,
      body: { error: { message: "Rate limit reached", type: "requests", code: "rate_limit_exceeded" } },
    });
    await assert.rejects(
      ask({ stream: true }),
      (error) => error instanceof OpenAI.RateLimitError && error.message.includes("Rate limit reached"),
    );
  });
});

describe("@anthropic-ai/sdk against the Messages fake", () => {
  const client = (apiKey = settings.Claude_API_Key) =>
    new Anthropic({ apiKey, baseURL: settings.ANTHROPIC_BASE_URL, maxRetries: 0 });
  const ask = (extra = {}, apiKey) =>
    client(apiKey).messages.create({
      model: "claude-3-5-sonnet-latest",
      max_tokens: 64,
      messages: [{ role: "user", content: "Hi" }],
      ...extra,
    });

  test("reads a whole message, authenticating the way the client does", async () => {
    const message = await ask();
    assert.equal(message.content[0].text, "Claude here");
  });

  test("reads a stream cut inside lines and characters", async () => {
    await script("anthropic", { stream: { texts: TEXTS, cut: 7 } });
    const events = [];
    let text = "";
    for await (const event of await ask({ stream: true })) {
      events.push(event.type);
      if (event.type === "content_block_delta") text += event.delta.text;
    }
    assert.equal(text, TEXTS.join(""));
    assert.equal(events[0], "message_start");
    assert.equal(events.at(-1), "message_stop");
  });

  test("the stream helper assembles the final text", async () => {
    const stream = client().messages.stream({
      model: "claude-3-5-sonnet-latest",
      max_tokens: 64,
      messages: [{ role: "user", content: "Hi" }],
    });
    assert.equal(await stream.finalText(), "Claude here");
  });

  test("an error event mid-stream is an API error of its type", async () => {
    await script("anthropic", { stream: { texts: ["Half"], error: FAILURE } });
    let text = "";
    await assert.rejects(
      (async () => {
        for await (const event of await ask({ stream: true }))
          if (event.type === "content_block_delta") text += event.delta.text;
      })(),
      (error) => error instanceof Anthropic.APIError && error.error?.error?.type === "overloaded_error",
    );
    assert.equal(text, "Half");
  });

  test("reads error bodies: a refused key and a scripted overload", async () => {
    await assert.rejects(ask({}, "wrong-key"), Anthropic.AuthenticationError);
    await script("anthropic", {
      status: 529,
      body: { type: "error", error: { type: "overloaded_error", message: "Overloaded" } },
    });
    await assert.rejects(
      ask(),
      (error) => error instanceof Anthropic.APIError && error.status === 529,
    );
  });
});

describe("@google/genai against the Gemini fake", () => {
  const client = (apiKey = settings.GEMINI_API_KEY) =>
    new GoogleGenAI({ apiKey, httpOptions: { baseUrl: settings.GEMINI_BASE_URL } });
  const request = { model: "gemini-3.5-flash", contents: "Hi" };

  test("reads a whole reply", async () => {
    const reply = await client().models.generateContent(request);
    assert.equal(reply.text, "Hello from Gemini");
  });

  test("reads a stream cut inside lines and characters", async () => {
    await script("gemini", { stream: { texts: TEXTS, cut: 6 } });
    let text = "";
    for await (const chunk of await client().models.generateContentStream(request))
      text += chunk.text ?? "";
    assert.equal(text, TEXTS.join(""));
  });

  test("an error chunk mid-stream is an API error with its code", async () => {
    await script("gemini", { stream: { texts: ["Half"], error: { ...FAILURE, type: "UNAVAILABLE" } } });
    let text = "";
    await assert.rejects(
      (async () => {
        for await (const chunk of await client().models.generateContentStream(request))
          text += chunk.text ?? "";
      })(),
      (error) => error.status === 503 && error.message.includes("UNAVAILABLE"),
    );
    assert.equal(text, "Half");
  });

  test("reads error bodies: a refused key and a scripted quota error", async () => {
    await assert.rejects(
      client("not-the-key-at-all").models.generateContent(request),
      (error) => error.status === 400 && error.message.includes("API key not valid"),
    );
    await script("gemini", {
      status: 429,
      body: { error: { code: 429, message: "Quota exceeded", status: "RESOURCE_EXHAUSTED" } },
    });
    await assert.rejects(
      client().models.generateContentStream(request),
      (error) => error.status === 429 && error.message.includes("RESOURCE_EXHAUSTED"),
    );
  });
});
