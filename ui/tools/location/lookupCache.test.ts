import { beforeEach, describe, expect, test, vi } from "vitest";
import {
  CACHE_CAP,
  createLookupCache,
  FRESH_MS,
  KEEP_MS,
} from "./lookupCache.ts";

const isNumber = (v: unknown): v is number => typeof v === "number";

describe("look-up caches", () => {
  let now = 0;
  const cache = () =>
    createLookupCache({
      name: "glimmet_test_cache",
      isData: isNumber,
      readError: "Error reading test cache",
      writeError: "Error writing test cache",
      now: () => now,
    });
  const stored = () =>
    JSON.parse(localStorage.getItem("glimmet_test_cache") ?? "{}");

  beforeEach(() => {
    localStorage.clear();
    now = 1_000_000_000;
  });

  test("an entry is fresh for ten minutes and kept a day, keys in any case", () => {
    cache().store("Paris", 1);
    now += FRESH_MS - 1;
    expect(cache().fresh("PARIS")).toBe(1);
    now += 1;
    expect(cache().fresh("paris")).toBeUndefined();
    expect(cache().kept("paris")).toEqual({
      timestamp: now - FRESH_MS,
      data: 1,
    });
    now += KEEP_MS;
    expect(cache().kept("paris")).toBeUndefined();
  });

  test("writes drop expired entries and keep the newest fifty", () => {
    const c = cache();
    c.store("old", 0);
    now += KEEP_MS;
    for (let i = 0; i < CACHE_CAP + 10; i += 1) {
      now += 1;
      c.store(`place ${i}`, i);
    }
    const keys = Object.keys(stored());
    expect(keys).toHaveLength(CACHE_CAP);
    expect(keys).not.toContain("old");
    expect(keys).toContain(`place ${CACHE_CAP + 9}`);
    expect(keys).not.toContain("place 9");
  });

  test("an unreadable cache counts as empty and is logged; a full storage is logged", () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    localStorage.setItem("glimmet_test_cache", "{not json");
    expect(cache().fresh("x")).toBeUndefined();
    expect(error).toHaveBeenCalledWith(
      "Error reading test cache",
      expect.anything(),
    );
    const full = createLookupCache({
      name: "glimmet_test_cache",
      isData: isNumber,
      readError: "r",
      writeError: "Error writing test cache",
      storage: () => ({
        getItem: () => null,
        setItem: () => {
          throw new DOMException("quota", "QuotaExceededError");
        },
        removeItem: () => undefined,
        clear: () => undefined,
      }),
    });
    full.store("x", 1);
    expect(error).toHaveBeenCalledWith(
      "Error writing test cache",
      expect.anything(),
    );
    error.mockRestore();
  });
});
