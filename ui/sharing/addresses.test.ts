// The addresses of the public pages, the link base per platform, and the
// member number, checked with the same vectors as the cloud's function.
import { describe, expect, test } from "vitest";
import { publicRoute } from "./public/publicRoute.ts";
import { linkBase } from "./shareTargets.ts";
import { swarmIndex } from "./swarmIndex.ts";
import vectors from "./swarmIndexVectors.json";

const UUID = "0b7c6f7e-3f4a-4c1d-9e2b-5a6d7c8e9f01";

describe("public addresses", () => {
  test.each([
    ["/shared/" + UUID, { kind: "shared", shareId: UUID }],
    ["/shared/", { kind: "shared", shareId: null }],
    ["/shared/abc", { kind: "shared", shareId: null }],
    // A "/" (plain or encoded) would address another document.
    ["/shared/" + UUID + "/x", { kind: "shared", shareId: null }],
    ["/shared/..%2Fusers%2Fx", { kind: "shared", shareId: null }],
    ["/shared/%E0%A4%A", { kind: "shared", shareId: null }],
    ["/u/ada-lovelace", { kind: "profile", handle: "ada-lovelace" }],
    ["/u/", { kind: "profile", handle: null }],
    ["/u/ada%2Fpets", { kind: "profile", handle: null }],
    ["/u/..", { kind: "profile", handle: null }],
    ["/app", null],
  ])("%s", (path, route) => {
    expect(publicRoute(path)).toEqual(route);
  });

  test.each([
    ["desktop", "https://api.example.test"],
    ["mobile", "https://api.example.test"],
    ["browser", "http://page.example.test"],
  ] as const)("a link made on %s starts with %s", (platform, base) => {
    expect(
      linkBase(
        platform,
        "https://api.example.test",
        "http://page.example.test",
      ),
    ).toBe(base);
  });
});

describe("swarm index", () => {
  // The same vectors as the cloud's profile function is tested with.
  test.each(vectors.cases)("$uid / $email → $index", (row) => {
    expect(swarmIndex(row.uid, row.email, vectors.administrators)).toBe(
      row.index,
    );
  });
});
