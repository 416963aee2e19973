import { describe, expect, it } from "vitest";
import { OVERRIDE_REFUSED, overrideProblem } from "./apiOverride";
import { decideApiUrl } from "./apiUrl";

describe("overrideProblem", () => {
  it.each([
    ["https anywhere", "https://api.example.test", null],
    ["https with a path", "https://api.example.test/base/", null],
    ["http on this machine", "http://localhost:8787", null],
    ["http on the loopback address", "http://127.0.0.1:3000", null],
    ["http on the IPv6 loopback", "http://[::1]:3000", null],
    ["the page's own origin", "http://den.lan:3000", null],
    ["plain http elsewhere", "http://collector.example", OVERRIDE_REFUSED],
    [
      "a look-alike of localhost",
      "http://localhost.evil.example",
      OVERRIDE_REFUSED,
    ],
    [
      "credentials in the address",
      "https://a:b@api.example.test",
      OVERRIDE_REFUSED,
    ],
    ["another scheme", "ftp://api.example.test", OVERRIDE_REFUSED],
    ["not an address", "api.example.test", OVERRIDE_REFUSED],
  ])("%s", (_label, address, expected) => {
    expect(overrideProblem(address, "http://den.lan:3000")).toBe(expected);
  });
});

describe("a stored override the token may not travel to", () => {
  it("is passed over as if it were not there", () => {
    const context = {
      platform: "browser" as const,
      hostedApiOrigin: "https://api.example.test",
      appUrl: "",
      pageOrigin: "http://den.lan:3000",
    };
    expect(
      decideApiUrl("/api/x", "http://collector.example", null, context).url,
    ).toBe("/api/x");
    expect(decideApiUrl("/api/x", "https://o.test/", null, context).url).toBe(
      "https://o.test/api/x",
    );
  });
});
