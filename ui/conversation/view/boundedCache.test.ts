import { describe, expect, it } from "vitest";
import { boundedCache } from "./boundedCache.ts";

describe("bounded cache", () => {
  it("makes each value once and forgets the least recently used past its budget", () => {
    const made: string[] = [];
    const cache = boundedCache<string>(6, (key) => key.length);
    const get = (key: string) =>
      cache.remember(key, () => {
        made.push(key);
        return key.toUpperCase();
      });
    expect(get("aa")).toBe("AA");
    expect(get("bb")).toBe("BB");
    expect(get("aa")).toBe("AA"); // kept, and now the most recent
    get("cc"); // 6 of 6
    get("dd"); // over: "bb" goes, not "aa"
    expect(made).toEqual(["aa", "bb", "cc", "dd"]);
    get("aa");
    get("bb");
    expect(made).toEqual(["aa", "bb", "cc", "dd", "bb"]);
    expect(cache.size).toBe(3);
  });

  it("replaces a value set again, counting only its new weight", () => {
    const cache = boundedCache<string>(4, (_key, value) => value.length);
    cache.set("a", "xx");
    cache.set("a", "yyy");
    cache.set("b", "z"); // 3 + 1: both fit
    expect(cache.get("a")).toBe("yyy");
    expect(cache.get("b")).toBe("z");
    expect(cache.get("c")).toBeUndefined();
  });

  it("keeps a single entry heavier than the whole budget", () => {
    const cache = boundedCache<number>(2, (key) => key.length);
    cache.remember("long key", () => 1);
    expect(cache.size).toBe(1);
    expect(cache.remember("long key", () => 2)).toBe(1);
  });
});
