import { describe, expect, it } from "vitest";
import {
  HEALTH_PATH,
  describeHealth,
  fetchHealthSummary,
  type FetchLike,
  type HealthSummary,
} from "./healthSummary";

interface Call {
  input: string;
  init: RequestInit | undefined;
}

/** A stand-in for the browser's fetch that answers with a fixed response. */
function answering(respond: () => Response | Promise<Response>) {
  const calls: Call[] = [];
  const fetchFn: FetchLike = async (input, init) => {
    calls.push({ input, init });
    return respond();
  };
  return { fetchFn, calls };
}

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), {
    status,
    headers: { "Content-Type": "application/json" },
  });

describe("fetchHealthSummary", () => {
  it("asks the relative health endpoint for JSON and passes the abort signal", async () => {
    const { fetchFn, calls } = answering(() => json({}));
    const controller = new AbortController();
    await fetchHealthSummary(fetchFn, controller.signal);
    expect(calls).toHaveLength(1);
    expect(calls[0]?.input).toBe(HEALTH_PATH);
    expect(HEALTH_PATH).toBe("/api/diagnostics/health");
    expect(new Headers(calls[0]?.init?.headers).get("Accept")).toBe(
      "application/json",
    );
    expect(calls[0]?.init?.signal).toBe(controller.signal);
  });

  it.each<[string, () => Response, HealthSummary]>([
    [
      "the service's report",
      () =>
        json({
          "Gemini Flash": { status: "healthy", detail: "Online", type: "api" },
          Claude: { status: "down", detail: "Timed out", type: "api" },
          Maps: {
            status: "not_configured",
            detail: "Not Configured",
            type: "service",
          },
        }),
      { kind: "reported", healthy: 1, total: 3 },
    ],
    [
      "an error page instead of JSON",
      () => new Response("<h1>Bad Gateway</h1>", { status: 502 }),
      { kind: "unreachable" },
    ],
    [
      "an error object",
      () => json({ error: "ORIGIN_NOT_ALLOWED" }, 403),
      { kind: "unreachable" },
    ],
    ["an empty object", () => json({}), { kind: "unreachable" }],
    ["a bare JSON value", () => json(["healthy"]), { kind: "unreachable" }],
    ["JSON null", () => json(null), { kind: "unreachable" }],
  ])("summarises %s", async (_label, respond, expected) => {
    const { fetchFn } = answering(respond);
    await expect(fetchHealthSummary(fetchFn)).resolves.toEqual(expected);
  });

  it("reports the API unreachable when the request itself fails", async () => {
    const { fetchFn } = answering(() =>
      Promise.reject(new TypeError("Failed to fetch")),
    );
    await expect(fetchHealthSummary(fetchFn)).resolves.toEqual({
      kind: "unreachable",
    });
  });
});

describe("describeHealth", () => {
  it.each<[HealthSummary | undefined, string]>([
    [undefined, "Checking services…"],
    [{ kind: "unreachable" }, "API service unreachable"],
    [{ kind: "reported", healthy: 2, total: 3 }, "2 of 3 services healthy"],
    [{ kind: "reported", healthy: 1, total: 1 }, "1 of 1 service healthy"],
    [{ kind: "reported", healthy: 0, total: 0 }, "0 of 0 services healthy"],
  ])("%j → %s", (summary, text) => {
    expect(describeHealth(summary)).toBe(text);
  });
});
