import { beforeEach, describe, expect, it } from "vitest";
import {
  BRANCH_BROWSER,
  BRANCH_CUSTOM,
  BRANCH_DESKTOP,
  SIGNED_OUT_MESSAGE,
  authorizedApiFetchWith,
  getApiUrlWith,
  initialCustomApiUrl,
  mobileBranch,
  type ApiUrlContext,
  type IdentityTokenSource,
} from "./apiUrl";
import type { PlatformKind } from "../platform/platform";

const HOSTED = "https://api.example.test";

beforeEach(() => localStorage.clear());

function context(platform: PlatformKind, extra: Partial<ApiUrlContext> = {}) {
  const logs: string[] = [];
  const warnings: string[] = [];
  const ctx: ApiUrlContext = {
    platform,
    nativePlatform: "android",
    hostedApiOrigin: HOSTED,
    appUrl: "",
    log: (block) => logs.push(block),
    warn: (message) => warnings.push(message),
    ...extra,
  };
  return { ctx, logs, warnings };
}

describe("getApiUrl", () => {
  it.each<[string, PlatformKind, string | null, string | null, string, string]>(
    [
      [
        "override wins on a browser",
        "browser",
        "https://o.test",
        null,
        "https://o.test/api/x",
        BRANCH_CUSTOM,
      ],
      [
        "override ending in / keeps one slash",
        "browser",
        "https://o.test/",
        null,
        "https://o.test/api/x",
        BRANCH_CUSTOM,
      ],
      [
        "http override on the desktop",
        "desktop",
        "http://localhost:9",
        "https://r.test",
        "http://localhost:9/api/x",
        BRANCH_CUSTOM,
      ],
      [
        "override without scheme is ignored (browser)",
        "browser",
        "Glimmetden",
        null,
        "/api/x",
        BRANCH_BROWSER,
      ],
      [
        "override without scheme is ignored (desktop)",
        "desktop",
        "api.test",
        null,
        `${HOSTED}/api/x`,
        BRANCH_DESKTOP,
      ],
      [
        "browser without override is relative",
        "browser",
        null,
        "https://r.test",
        "/api/x",
        BRANCH_BROWSER,
      ],
      [
        "desktop ignores the resolved address",
        "desktop",
        null,
        "https://r.test",
        `${HOSTED}/api/x`,
        BRANCH_DESKTOP,
      ],
      [
        "mobile uses the resolved address",
        "mobile",
        null,
        "https://r.test/",
        "https://r.test/api/x",
        mobileBranch("android"),
      ],
      [
        "mobile without anything uses the hosted origin",
        "mobile",
        null,
        null,
        `${HOSTED}/api/x`,
        mobileBranch("android"),
      ],
    ],
  )("%s", (_label, platform, custom, resolved, url, branch) => {
    if (custom !== null)
      localStorage.setItem("glimmet_den_custom_api_url", custom);
    if (resolved !== null)
      localStorage.setItem("glimmet_den_resolved_api_url", resolved);
    const { ctx, logs } = context(platform);
    expect(getApiUrlWith("/api/x", ctx)).toBe(url);
    expect(logs).toHaveLength(1);
    const lines = logs[0]!.split("\n");
    expect(lines[0]).toBe("[API_HELPER_LOG]");
    expect(lines).toContain(`Which branch of the code is selected: ${branch}`);
    expect(lines).toContain(
      `The exact final URL returned by getApiUrl(): ${url}`,
    );
    expect(logs[0]).toContain(`: ${custom ?? "null"}\n`);
    expect(logs[0]).toContain(`: ${resolved ?? "null"}\n`);
  });

  it("uses the build application URL on the mobile shell before the hosted origin", () => {
    const { ctx } = context("mobile", { appUrl: "https://app.test/" });
    expect(getApiUrlWith("/api/y", ctx)).toBe("https://app.test/api/y");
  });

  it("treats a failing storage as absent and warns", () => {
    localStorage.setItem("glimmet_den_custom_api_url", "https://o.test");
    const { ctx, warnings } = context("desktop", {
      storage: () => {
        throw new DOMException("denied", "SecurityError");
      },
    });
    expect(getApiUrlWith("/api/z", ctx)).toBe(`${HOSTED}/api/z`);
    expect(warnings).toEqual([
      "Could not read custom API URL from localStorage:",
    ]);
  });
});

describe("initialCustomApiUrl", () => {
  it.each([
    [null, HOSTED],
    ["", HOSTED],
    ["http://local.test", "http://local.test"],
  ])("stored %j → %j", (stored, expected) => {
    expect(initialCustomApiUrl(stored, HOSTED)).toBe(expected);
  });
});

describe("authorizedApiFetch", () => {
  class Account implements IdentityTokenSource {
    tokenRequests = 0;
    constructor(private readonly signedIn: boolean) {}
    currentUser() {
      return this.signedIn
        ? { getIdToken: async () => `token-${++this.tokenRequests}` }
        : null;
    }
  }

  function recorder() {
    const sent: { url: string; init: RequestInit | undefined }[] = [];
    const fetch = async (url: string, init?: RequestInit) => {
      sent.push({ url, init });
      return new Response("{}", { status: 401 });
    };
    return { sent, fetch };
  }

  it("fails before any traffic without a signed-in user", async () => {
    const { sent, fetch } = recorder();
    await expect(
      authorizedApiFetchWith(
        "/api/claude/chat",
        {},
        { identity: new Account(false), apiUrl: (p) => p, fetch },
      ),
    ).rejects.toThrow(SIGNED_OUT_MESSAGE);
    expect(sent).toEqual([]);
  });

  it("adds the bearer token, keeps the caller's headers, method and body, and returns the raw response", async () => {
    const { sent, fetch } = recorder();
    const account = new Account(true);
    const response = await authorizedApiFetchWith(
      "/api/claude/chat",
      {
        method: "POST",
        body: '{"a":1}',
        headers: { "Content-Type": "application/json", Authorization: "old" },
      },
      { identity: account, apiUrl: (p) => `https://api.test${p}`, fetch },
    );
    expect(response.status).toBe(401);
    expect(account.tokenRequests).toBe(1);
    expect(sent).toHaveLength(1);
    const [{ url, init }] = sent as [(typeof sent)[number]];
    expect(url).toBe("https://api.test/api/claude/chat");
    expect(init?.method).toBe("POST");
    expect(init?.body).toBe('{"a":1}');
    const headers = new Headers(init?.headers);
    expect(headers.get("Authorization")).toBe("Bearer token-1");
    expect(headers.get("Content-Type")).toBe("application/json");
  });
});
