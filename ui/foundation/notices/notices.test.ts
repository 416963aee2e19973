import { afterEach, describe, expect, it, vi } from "vitest";
import { createNoticeStore, type NoticeStore } from "./notices";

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

  it.each([
    [
      "its time runs out",
      (): void => void vi.advanceTimersByTime(3_000),
      "timeout",
      0,
    ],
    ["it is dismissed", (s: NoticeStore) => s.dismiss("undo"), "dismissed", 0],
    ["its action is pressed", (s: NoticeStore) => s.act("undo"), "action", 1],
    [
      "another notice takes its id",
      (s: NoticeStore): void => void s.show({ id: "undo", text: "again" }),
      "dismissed",
      0,
    ],
  ] as const)(
    "tells once how a notice with an action closed when %s",
    (_case, close, how, runs) => {
      vi.useFakeTimers();
      const store = createNoticeStore();
      const run = vi.fn();
      const onClose = vi.fn();
      store.show({
        id: "undo",
        text: "Chat deleted.",
        durationMs: 3_000,
        action: { label: "Undo", run },
        onClose,
      });
      close(store);
      vi.advanceTimersByTime(10_000);
      store.dismiss("undo");
      store.act("undo");
      expect(onClose.mock.calls).toEqual([[how]]);
      expect(run).toHaveBeenCalledTimes(runs);
    },
  );
});
