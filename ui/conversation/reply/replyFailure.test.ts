import { describe, expect, it } from "vitest";
import { fallbackEnvelope } from "../routing/fallbackEnvelope.ts";
import { REASON_LIMIT, replyFailure } from "./replyFailure.ts";

const googleError = (code: number) =>
  "Google API Error:\n" +
  JSON.stringify({ httpStatusCode: code, googleErrorMessage: "x" });

describe("replyFailure", () => {
  it.each([
    ["an answer", "Here you go.", null],
    [
      "a stand-in's answer",
      fallbackEnvelope("claude", "Overloaded", "A real answer."),
      null,
    ],
    [
      "a provider out of credit whose stand-in failed",
      fallbackEnvelope(
        "chatgpt",
        `chatgpt Primary Error: insufficient billing quota | Fallback Error: ${googleError(429)}`,
        "ChatGPT is organizing its thoughts.",
      ),
      "ChatGPT could not answer: OpenAI credits are exhausted. The stand-in model failed too: Google API rate limit or quota exceeded.",
    ],
    [
      "an account over the service's own limit, for its stand-in too",
      fallbackEnvelope(
        "chatgpt",
        "chatgpt Primary Error: Too many chat requests from this account. Try again in 30 seconds. | Fallback Error: Too many chat requests from this account. Try again in 29 seconds.",
        "ChatGPT is organizing its thoughts.",
      ),
      "ChatGPT could not answer: Too many chat requests from this account. Try again in 30 seconds. The stand-in model failed too: Too many chat requests from this account. Try again in 29 seconds.",
    ],
    [
      "a Gemini persona with nothing in the envelope",
      '{"isDevDebug":true,"persona":"flash","errorMessage":"","funnyFallback":""}',
      "ChatGPT could not answer: no reason was given.",
    ],
    [
      "an earlier stored format",
      "⚠️ Developer Debug Mode Active\n**Persona:** grok\n**Error Details:** Grok API key is invalid",
      "ChatGPT could not answer: Grok API key is invalid.",
    ],
    [
      "a send that broke off without a message",
      "Critical Link Failure: Persona session terminated unexpectedly. (Unknown Error)",
      "ChatGPT stopped unexpectedly: Unknown Error.",
    ],
  ])("%s", (_case, content, reason) => {
    expect(replyFailure(content, "ChatGPT")?.reason ?? null).toBe(reason);
  });

  it("cuts a long provider answer to a readable reason", () => {
    const failure = replyFailure(
      fallbackEnvelope(
        "claude",
        `claude Primary Error: ${"upstream said no ".repeat(60)}| Fallback Error: 503`,
        "fixed",
      ),
      "Claude",
    )!;
    const [main] = failure.reason.split(" The stand-in");
    expect(main!.length).toBeLessThan(REASON_LIMIT + 40);
    expect(main).toMatch(/…$/);
  });
});
