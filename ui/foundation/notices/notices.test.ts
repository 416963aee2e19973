import { afterEach, describe, expect, it, vi } from "vitest";
import { createNoticeStore } from "./notices";

afterEach(() => vi.useRealTimers());

describe("notices", () => {
  it("replaces a shown notice with the same id in place and restarts its time", () => {
    vi.useFakeTimers();
    const store = createNoticeStore();
    let changes = 0;
    store.subscribe(() => (changes += 1));
    store.show({ text: "first", durationMs: 1_000 });
    store.show({
      text: "Offline",
      kind: "error",
      id: "firestore-connectivity-warning",
      durationMs: 5_000,
    });
    vi.advanceTimersByTime(4_000);
    store.show({
      text: "Still offline",
      kind: "error",
      id: "firestore-connectivity-warning",
      icon: "⚠",
      durationMs: 5_000,
    });
    expect(store.list()).toEqual([
      {
        id: "firestore-connectivity-warning",
        kind: "error",
        text: "Still offline",
        icon: "⚠",
      },
    ]);
    vi.advanceTimersByTime(4_999);
    expect(store.list()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(store.list()).toEqual([]);
    expect(changes).toBe(5);
  });

  it.each([
    [
      ["a", "b", "a"],
      ["a", "b"],
    ],
    [
      [undefined, undefined],
      ["notice-1", "notice-2"],
    ],
  ])("keeps one entry per id: %j", (ids, expected) => {
    const store = createNoticeStore();
    ids.forEach((id, n) =>
      store.show({ text: `t${n}`, ...(id ? { id } : {}) }),
    );
    expect(store.list().map((n) => n.id)).toEqual(expected);
    store.dismiss(expected[0]!);
    expect(store.list().map((n) => n.id)).toEqual(expected.slice(1));
  });
});
