import { describe, expect, it, vi } from "vitest";
import { createSafeStorage, type StorageLike } from "./safeStorage";

function failing(): StorageLike {
  const refuse = () => {
    throw new DOMException(
      "The quota has been exceeded.",
      "QuotaExceededError",
    );
  };
  return {
    getItem: refuse,
    setItem: refuse,
    removeItem: refuse,
    clear: refuse,
  };
}

describe("safeStorage", () => {
  it("reads, writes, removes and clears the real storage", () => {
    localStorage.clear();
    const storage = createSafeStorage();
    storage.set("glimmet_den_theme", "dark");
    expect(localStorage.getItem("glimmet_den_theme")).toBe("dark");
    expect(storage.get("glimmet_den_theme")).toBe("dark");
    storage.remove("glimmet_den_theme");
    expect(storage.get("glimmet_den_theme")).toBeNull();
    storage.set("a", "1");
    storage.clear();
    expect(localStorage.length).toBe(0);
  });

  it.each<
    [string, (s: ReturnType<typeof createSafeStorage>) => unknown, string]
  >([
    ["get", (s) => s.get("k"), "Storage access failed:"],
    ["set", (s) => s.set("k", "v"), "Storage write failed:"],
    ["remove", (s) => s.remove("k"), "Storage remove failed:"],
    ["clear", (s) => s.clear(), "Storage clear failed:"],
  ])(
    "%s on a failing storage warns once and acts as absent",
    (_op, run, message) => {
      for (const backing of [failing, () => undefined]) {
        const warn = vi.fn();
        const result = run(createSafeStorage(backing, warn));
        expect(result ?? null).toBeNull();
        expect(warn).toHaveBeenCalledOnce();
        expect(warn.mock.calls[0]?.[0]).toBe(message);
      }
    },
  );
});
