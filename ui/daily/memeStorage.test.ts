import { describe, expect, test, vi } from "vitest";
import {
  createSafeStorage,
  type StorageLike,
} from "../foundation/storage/safeStorage.ts";
import { memeStorage, parseCaptions, reportingStorage } from "./memeStorage.ts";

/** A storage that holds `limit` characters at most, as a full device does. */
function smallStorage(limit: number): StorageLike {
  const items = new Map<string, string>();
  const used = () => [...items.values()].reduce((n, v) => n + v.length, 0);
  return {
    getItem: (k) => items.get(k) ?? null,
    setItem: (k, v) => {
      if (used() - (items.get(k)?.length ?? 0) + v.length > limit)
        throw new DOMException("quota", "QuotaExceededError");
      items.set(k, v);
    },
    removeItem: (k) => void items.delete(k),
    clear: () => items.clear(),
  };
}

describe("stored captions", () => {
  test("well-formed fields are kept; others, bad days and unsafe photos dropped", () => {
    const text = JSON.stringify({
      "2026-01-28": {
        top: "",
        bottom: "B",
        lightning: false,
        shake: "yes",
        imageUrl: "/smug_dandelion.jpg",
      },
      "2026-02-30": { top: "no such day" },
      "2026-03-01": { imageUrl: "javascript:alert(1)", deepFried: true },
      "2026-03-02": "not an object",
    });
    expect(parseCaptions(text)).toEqual({
      "2026-01-28": {
        top: "",
        bottom: "B",
        lightning: false,
        imageUrl: "/smug_dandelion.jpg",
      },
      "2026-03-01": { deepFried: true },
    });
  });

  test.each(["{", "[1,2]", '"words"'])(
    "unreadable %s counts as none, with a log line",
    (text) => {
      const error = vi.spyOn(console, "error").mockImplementation(() => {});
      expect(parseCaptions(text)).toEqual({});
      expect(error).toHaveBeenCalledWith(
        "Failed to parse custom captions",
        expect.anything(),
      );
    },
  );
});

describe("writes", () => {
  test("a write the full storage refuses is reported, and the earlier value stays", () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const backing = smallStorage(200);
    const report = vi.fn();
    const store = reportingStorage(report, () => backing);
    const memes = memeStorage(store);
    memes.write("captions", { "2026-01-28": { top: "kept" } });
    expect(report).not.toHaveBeenCalled();
    memes.write("captions", {
      "2026-01-28": { imageUrl: `data:image/jpeg;base64,${"A".repeat(400)}` },
    });
    expect(report).toHaveBeenCalledTimes(1);
    expect(memes.captions()).toEqual({ "2026-01-28": { top: "kept" } });
  });

  test("values read back as written; unknown stored ones give the defaults", () => {
    const backing = smallStorage(10_000);
    const memes = memeStorage(createSafeStorage(() => backing));
    expect([
      memes.style(),
      memes.mode(),
      memes.selectedDay("2026-03-20"),
    ]).toEqual(["classic", "recent", "2026-03-20"]);
    backing.setItem("glimmet_den_meme_style", "comic");
    backing.setItem("glimmet_den_timeline_mode", "sideways");
    expect([memes.style(), memes.mode()]).toEqual(["classic", "recent"]);
    memes.write("style", "tech");
    memes.write("mode", "pinned");
    memes.write("pins", ["2026-03-01"]);
    memes.write("selectedDay", "2026-01-28");
    expect([
      memes.style(),
      memes.mode(),
      memes.pins(),
      memes.selectedDay("2026-03-20"),
    ]).toEqual(["tech", "pinned", ["2026-03-01"], "2026-01-28"]);
  });
});
