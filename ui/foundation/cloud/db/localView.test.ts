// Local writes and queries must land where the service will put them, or a
// pending view would jump when the confirmed copy arrives.
import { describe, expect, test } from "vitest";
import type { CachedDocument } from "./localStore.ts";
import { viewDocument, type OverlayBatch } from "./overlay.ts";
import { localQueryViews } from "./queryView.ts";
import {
  Timestamp,
  compareValues,
  fromWire,
  toWire,
  serverTimestamp,
  deleteField,
} from "./values.ts";
import { applyWrite, type WireWrite } from "./writes.ts";

const T = { seconds: 100, nanoseconds: 5 };

describe("applying a write locally", () => {
  const base = { a: 1, m: { x: 1, y: 2 }, list: [1, 2] };
  const cases: [string, WireWrite, object | null | undefined][] = [
    [
      "set replaces the whole document",
      { op: "set", path: "c/d", data: { b: 2 } },
      { b: 2 },
    ],
    [
      "merge merges maps deeply and replaces the rest",
      {
        op: "merge",
        path: "c/d",
        data: { m: { y: 3, z: { __op: "delete" } }, list: [3] },
      },
      { a: 1, m: { x: 1, y: 3 }, list: [3] },
    ],
    [
      "update sets dotted paths, creating maps on the way",
      {
        op: "update",
        path: "c/d",
        fields: { "m.x": { __op: "delete" }, "n.deep": true },
      },
      { a: 1, m: { y: 2 }, list: [1, 2], n: { deep: true } },
    ],
    [
      "server time stamps take the commit time",
      {
        op: "set",
        path: "c/d",
        data: {
          at: { __op: "serverTimestamp" },
          nested: [{ __op: "serverTimestamp" }],
        },
      },
      { at: T, nested: [T] },
    ],
    ["delete removes the document", { op: "delete", path: "c/d" }, null],
  ];
  test.each(cases)("%s", (_label, write, expected) => {
    expect(applyWrite(structuredClone(base), write, T)).toEqual(expected);
  });

  test("an update of a missing document does not apply", () => {
    expect(
      applyWrite(null, { op: "update", path: "c/d", fields: { a: 1 } }, T),
    ).toBeUndefined();
  });
});

describe("values", () => {
  test("order as the service orders them", () => {
    const ascending = [
      null,
      false,
      true,
      -1,
      2.5,
      new Timestamp(1, 0),
      new Timestamp(1, 1),
      "B",
      "a",
      "é",
      [1],
      [1, 0],
      { a: 1 },
    ];
    const shuffled = [...ascending].reverse().sort(compareValues);
    expect(shuffled).toEqual(ascending);
  });

  test("time stamps, dates and sentinels take their wire form and back", () => {
    const wire = toWire({
      at: new Date(1500),
      t: new Timestamp(2, 3),
      s: serverTimestamp(),
      d: deleteField(),
      gone: undefined,
    });
    expect(wire).toEqual({
      at: { seconds: 1, nanoseconds: 500_000_000 },
      t: { seconds: 2, nanoseconds: 3 },
      s: { __op: "serverTimestamp" },
      d: { __op: "delete" },
    });
    expect(fromWire({ at: { seconds: 1, nanoseconds: 500_000_000 } })).toEqual({
      at: new Timestamp(1, 500_000_000),
    });
  });
});

describe("local views", () => {
  const doc = (path: string, data: object): CachedDocument => ({
    path,
    parent: path.slice(0, path.lastIndexOf("/")),
    exists: true,
    data: data as Record<string, unknown>,
  });
  const pending = (...writes: WireWrite[]): OverlayBatch => ({
    writes,
    localTime: T,
  });
  const committed = (
    version: number,
    ...writes: WireWrite[]
  ): OverlayBatch => ({
    writes,
    localTime: T,
    committed: { version, time: { seconds: 200, nanoseconds: 0 } },
  });

  test("a committed write stays laid over copies older than its commit", () => {
    const overlay = [committed(7, { op: "set", path: "c/a", data: { v: 2 } })];
    const stale = doc("c/a", { v: 1 });
    expect(viewDocument("c/a", stale, 6, overlay)).toMatchObject({
      data: { v: 2 },
      hasPendingWrites: false,
    });
    expect(viewDocument("c/a", stale, 7, overlay)).toMatchObject({
      data: { v: 1 },
    });
  });

  test("a query takes in pending documents and drops pending deletions", () => {
    const base = [
      doc("c/a", { owner: "me", n: 1 }),
      doc("c/b", { owner: "me", n: 2 }),
      doc("c/x", { owner: "other", n: 0 }),
    ];
    const overlay = [
      pending({ op: "set", path: "c/new", data: { owner: "me", n: 0 } }),
      pending({ op: "delete", path: "c/b" }),
      pending({ op: "set", path: "elsewhere/z", data: { owner: "me", n: -1 } }),
    ];
    const views = localQueryViews(
      {
        collection: "c",
        where: [{ field: "owner", value: "me" }],
        orderBy: { field: "n", direction: "desc" },
      },
      base,
      3,
      overlay,
      () => undefined,
    );
    expect(views.map((v) => [v.path, v.hasPendingWrites])).toEqual([
      ["c/a", false],
      ["c/new", true],
    ]);
  });
});
