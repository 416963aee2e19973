import { describe, expect, it } from "vitest";
import { cutErrorMessage, TRUNCATION_MARKER } from "./fallbackEnvelope.ts";
import {
  MissingReplyText,
  postChat,
  routeErrorMessage,
} from "./routeRequest.ts";

const json = (status: number, body: string) =>
  new Response(body, {
    status,
    headers: { "Content-Type": "application/json; charset=utf-8" },
  });

describe("routeErrorMessage", () => {
  it.each([
    [
      "the error field of a JSON answer",
      json(402, '{"error":"Insufficient Balance"}'),
      "Insufficient Balance",
    ],
    [
      "the default for an empty error field",
      json(502, '{"error":""}'),
      "Claude Proxy Error (502)",
    ],
    [
      "the default for a JSON answer without error",
      json(500, '{"code":1}'),
      "Claude Proxy Error (502)",
    ],
    [
      "the default for unreadable JSON",
      json(500, "{oops"),
      "Claude Proxy Error (502)",
    ],
    [
      "the first 100 characters of a text answer",
      new Response("y".repeat(150), {
        status: 504,
        headers: { "Content-Type": "text/html" },
      }),
      "y".repeat(100),
    ],
  ])("takes %s", async (_, response, expected) => {
    expect(
      await routeErrorMessage(response, "Claude Proxy Error (502)", () => {}),
    ).toBe(expected);
  });

  it("logs an answer it cannot read", async () => {
    const logged: string[] = [];
    await routeErrorMessage(json(500, "{oops"), "x", (line) =>
      logged.push(line),
    );
    expect(logged).toEqual(["Failed to parse error response"]);
  });
});

describe("postChat", () => {
  const answer = (response: Response) => async () => response;

  it("resolves with the reply text, also an empty one", async () => {
    expect(
      await postChat(
        answer(json(200, '{"text":""}')),
        "/api/openai/chat",
        {},
        String,
      ),
    ).toBe("");
  });

  it("rejects an answer without a text field", async () => {
    await expect(
      postChat(answer(json(200, "{}")), "/api/openai/chat", {}, String),
    ).rejects.toBeInstanceOf(MissingReplyText);
  });

  it("rejects a failed answer with the label's default text", async () => {
    await expect(
      postChat(
        answer(json(503, '{"error":""}')),
        "/api/grok/chat",
        {},
        (s) => `Proxy Error (${s})`,
      ),
    ).rejects.toThrow("Proxy Error (503)");
  });
});

describe("cutErrorMessage", () => {
  it.each([
    [4_000, "x".repeat(4_000)],
    [4_001, "x".repeat(4_000) + TRUNCATION_MARKER],
  ])("a text of %d characters", (length, expected) => {
    expect(cutErrorMessage("x".repeat(length))).toBe(expected);
  });
});
