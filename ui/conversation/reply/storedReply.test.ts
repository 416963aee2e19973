import { describe, expect, it } from "vitest";
import { fallbackEnvelope } from "../routing/fallbackEnvelope.ts";
import {
  diagnose,
  fallbackVerdict,
  mainVerdict,
} from "./failureDiagnostics.ts";
import { readStoredReply } from "./storedReply.ts";

const geminiError = (fields: Record<string, unknown>) =>
  "Google API Error:\n" + JSON.stringify(fields, null, 2);

describe("readStoredReply", () => {
  it.each([
    ["plain markdown", "**Hi**", false, { markdown: "**Hi**" }],
    [
      "an envelope for a user",
      fallbackEnvelope("claude", "boom", "Elegant answer"),
      false,
      { markdown: "Elegant answer" },
    ],
    [
      "an envelope for an administrator",
      fallbackEnvelope("claude", "boom", "Elegant answer"),
      true,
      {
        markdown: "Elegant answer",
        failure: { persona: "claude", errorMessage: "boom" },
      },
    ],
    [
      "an envelope with an empty answer and no persona",
      '{"isDevDebug":true,"persona":"","errorMessage":"x","funnyFallback":""}',
      true,
      {
        markdown: "The companion pet system is currently busy.",
        failure: { persona: "flash", errorMessage: "x" },
      },
    ],
    [
      "a broken envelope",
      '{"isDevDebug": true, oops',
      true,
      { markdown: '{"isDevDebug": true, oops' },
    ],
    [
      "an earlier-format envelope",
      "⚠️ Developer Debug Mode Active\n**Persona:** grok\n**Error Details:** Proxy Error (503)",
      true,
      {
        markdown:
          "The companion pet system is currently busy. Please try again shortly!",
        failure: { persona: "grok", errorMessage: "Proxy Error (503)" },
      },
    ],
  ])("shows %s", (_, reply, administrator, expected) => {
    expect(readStoredReply(reply, administrator)).toEqual(expected);
  });
});

describe("failure diagnostics", () => {
  it.each([
    [
      "gemini 503 JSON",
      "pro",
      geminiError({ httpStatusCode: 503 }),
      "503",
      "Google servers are experiencing high demand.",
    ],
    [
      "gemini 429 by code",
      "flash",
      geminiError({ googleErrorCode: 429 }),
      "429",
      "Google API rate limit or quota exceeded.",
    ],
    [
      "gemini 401",
      "thinking",
      geminiError({ httpStatusCode: 401 }),
      "401",
      "Google API key is invalid or unauthorized.",
    ],
    [
      "gemini other",
      "random",
      geminiError({ httpStatusCode: 400, googleErrorMessage: "Bad contents" }),
      "400",
      "Bad contents",
    ],
    [
      "gemini no status",
      "random",
      geminiError({}),
      "503",
      "Google servers are experiencing high demand.",
    ],
    [
      "copilot billing",
      "copilot",
      "Rate limit or billing quota exceeded on OpenAI for GPT MINI.",
      "Billing",
      "OpenAI credits are exhausted.",
    ],
    [
      "chatgpt key",
      "chatgpt",
      "Invalid Open_Ai_Key. Please double-check your OpenAI API Key.",
      "401",
      "OpenAI API key is invalid.",
    ],
    [
      "deepseek balance",
      "deepseek",
      "Insufficient Balance in your DeepSeek account. Please recharge.",
      "Balance",
      "DeepSeek account balance is insufficient.",
    ],
    [
      "claude credit",
      "claude",
      "Please recharge your credits.",
      "Balance",
      "Claude account balance is insufficient.",
    ],
    [
      "grok key",
      "grok",
      "xAI authentication failed using XAI_API_KEY. Unauthorized",
      "401",
      "Grok API key is invalid.",
    ],
    [
      "llama rate",
      "llama",
      "Rate limit or quota exceeded on Groq.",
      "429",
      "Llama/Groq rate limit or quota exceeded.",
    ],
    ["unmatched text", "llama", "socket hang up", "500", "socket hang up"],
  ])("reads %s", (_, persona, text, status, cause) => {
    expect(mainVerdict(persona, text)).toEqual({ status, cause });
  });

  it.each([
    [geminiError({ httpStatusCode: 503 }), "503", "Google servers are busy."],
    [
      geminiError({ httpStatusCode: 429 }),
      "429",
      "Google API rate limit or quota exceeded.",
    ],
    [
      geminiError({ httpStatusCode: 400, googleErrorMessage: "bad" }),
      "400",
      "bad",
    ],
    ["Gemini Proxy Error (503)", "503", "Google servers are busy."],
    [
      "You must be signed in to use this Glimmet Den service.",
      "500",
      "You must be signed in to use this Glimmet Den service.",
    ],
  ])("reads the fallback part %j", (text, status, cause) => {
    expect(fallbackVerdict(text)).toEqual({ status, cause });
  });

  it("splits the stored text into the main and the fallback part", () => {
    const report = diagnose({
      persona: "deepseek",
      errorMessage:
        "deepseek Primary Error: Insufficient Balance in your DeepSeek account. Please recharge. | Fallback Error: Gemini Proxy Error (503)",
    });
    expect(report.provider).toMatchObject({
      name: "DeepSeek",
      model: "deepseek-chat-v3",
      endpoint: "/api/deepseek/chat",
    });
    expect(report.main.status).toBe("Balance");
    expect(report.fallback).toEqual({
      status: "503",
      cause: "Google servers are busy.",
    });
    expect(
      diagnose({ persona: "nobody", errorMessage: "x" }).provider,
    ).toMatchObject({ name: "unknown", endpoint: "/api/chat" });
  });
});
