// @vitest-environment node
// Reads, writes, queries and access rules against the real glimmet-cloud.
import { describe, expect, test } from "vitest";
import { cloudPerFile } from "../testing/cloudPerFile.ts";
import { collector, device, eventually } from "../testing/fixtures.ts";
import { startCloud } from "../testing/startCloud.mjs";
import type { CloudClient } from "../types.ts";
import { Timestamp, deleteField, serverTimestamp } from "./values.ts";

const cloud = cloudPerFile();

async function signedIn(baseUrl = cloud.service.baseUrl) {
  const client = device(baseUrl).client();
  cloud.keep(client);
  const { user } = await client.auth.signInAnonymously();
  return { client, db: client.db, uid: user.uid };
}

const codeOf = (promise: Promise<unknown>) =>
  promise.then(
    () => "resolved",
    (error: { code?: string }) => error.code,
  );

describe("documents", { timeout: 20_000 }, () => {
  test("set, merge, update, add and delete keep the stored form", async () => {
    const { db, uid } = await signedIn();
    const path = `users/${uid}/notes/first`;
    await db.setDoc(path, {
      title: "Hello",
      count: 1,
      nested: { a: 1, b: 2 },
      skipped: undefined,
      createdAt: serverTimestamp(),
    });
    const created = await db.getDoc(path);
    expect(created.exists()).toBe(true);
    expect(created.get("createdAt")).toBeInstanceOf(Timestamp);
    expect(created.data()).not.toHaveProperty("skipped");

    await db.setDoc(path, { nested: { b: 3 }, extra: true }, { merge: true });
    await db.updateDoc(path, { "nested.a": deleteField(), count: 2 });
    const changed = await db.getDoc(path, "server");
    expect(changed.data()).toEqual({
      title: "Hello",
      count: 2,
      nested: { b: 3 },
      extra: true,
      createdAt: created.get("createdAt"),
    });
    expect(changed.metadata).toEqual({
      hasPendingWrites: false,
      fromCache: false,
    });

    const added = await db.addDoc(`users/${uid}/notes`, { kind: "added" });
    expect(added).toMatch(new RegExp(`^users/${uid}/notes/[A-Za-z0-9]{20}$`));
    expect((await db.getDoc(added)).get("kind")).toBe("added");

    await db.deleteDoc(path);
    expect((await db.getDoc(path)).exists()).toBe(false);
    expect(await codeOf(db.updateDoc(path, { count: 3 }))).toBe("not-found");
    expect(() => db.setDoc("users", {})).toThrow(/even number/);
  });

  test("queries filter by equality, order and limit", async () => {
    const { db, uid } = await signedIn();
    const other = await signedIn();
    const chat = (title: string, seconds: number, isChaos = false) => ({
      userId: uid,
      title,
      isChaos,
      updatedAt: new Timestamp(1_700_000_000 + seconds, 0),
    });
    const batch = db.batch();
    batch.set("chats/q-old", chat("old", 1));
    batch.set("chats/q-new", chat("new", 3));
    batch.set("chats/q-mid", chat("mid", 2, true));
    await batch.commit();
    await other.db.setDoc("chats/q-foreign", {
      ...chat("foreign", 9),
      userId: other.uid,
    });

    const titles = async (query: Parameters<typeof db.getDocs>[0]) =>
      (await db.getDocs(query)).docs.map((d) => d.get("title"));
    const mine = { field: "userId", value: uid };
    expect(
      await titles({
        collection: "chats",
        where: [mine],
        orderBy: { field: "updatedAt", direction: "desc" },
      }),
    ).toEqual(["new", "mid", "old"]);
    expect(
      await titles({
        collection: "chats",
        where: [mine],
        orderBy: { field: "updatedAt" },
        limit: 2,
      }),
    ).toEqual(["old", "mid"]);
    expect(
      await titles({
        collection: "chats",
        where: [mine, { field: "isChaos", value: false }],
      }),
    ).toEqual(["new", "old"]);
    // A query that is not pinned to the caller's own chats is refused whole.
    expect(await codeOf(db.getDocs({ collection: "chats" }))).toBe(
      "permission-denied",
    );
  });

  test("a batch commits all of its writes or none", async () => {
    const { db, uid } = await signedIn();
    const other = await signedIn();
    const batch = db.batch();
    batch.set(`users/${uid}/notes/one`, { n: 1 });
    batch.set(`users/${other.uid}/notes/intruder`, { n: 2 });
    expect(await codeOf(batch.commit())).toBe("permission-denied");
    expect((await db.getDoc(`users/${uid}/notes/one`)).exists()).toBe(false);
    expect(() => batch.set(`users/${uid}/notes/late`, {})).toThrow(/commit/);
  });

  test("writes queued together commit together, and a refused one alone is dropped", async () => {
    const { db, uid } = await signedIn();
    const other = await signedIn();
    // Issued without waiting, so the queue holds them together.
    const outcomes = await Promise.all(
      [
        db.setDoc(`users/${uid}/notes/a`, { n: 1 }),
        db.setDoc(`users/${other.uid}/notes/intruder`, { n: 2 }),
        db.setDoc(`users/${uid}/notes/b`, { n: 3 }),
      ].map(codeOf),
    );
    expect(outcomes).toEqual(["resolved", "permission-denied", "resolved"]);
    const kept = await db.getDocs(
      { collection: `users/${uid}/notes` },
      "server",
    );
    expect(kept.docs.map((d) => d.get("n"))).toEqual([1, 3]);
  });

  test("another account's documents are refused for reads, writes and subscriptions", async () => {
    const owner = await signedIn();
    const stranger = await signedIn();
    const path = `users/${owner.uid}/private/diary`;
    await owner.db.setDoc(path, { secret: "owner only" });

    expect(await codeOf(stranger.db.getDoc(path))).toBe("permission-denied");
    expect(
      await codeOf(stranger.db.setDoc(path, { secret: "overwritten" })),
    ).toBe("permission-denied");
    const failure = await new Promise<{ code?: string }>((resolve) =>
      stranger.db.onDocSnapshot(
        path,
        () => resolve({ code: "delivered" }),
        (error) => resolve(error as { code?: string }),
      ),
    );
    expect(failure.code).toBe("permission-denied");
    expect((await owner.db.getDoc(path)).get("secret")).toBe("owner only");
  });

  test("writes over the daily quota fail as resource-exhausted and are rolled back; new live queries are refused", async () => {
    // Two writes a day. A live query is refused once both are spent, so the
    // refused write is a batch of two on top of the first: the quota is not
    // spent by it, and the listener that shows the rollback stays open.
    const limited = await startCloud({ CLOUD_DAILY_WRITE_QUOTA: "2" });
    try {
      const { db, uid } = await signedIn(limited.baseUrl);
      const path = `users/${uid}/notes/over`;
      const views = collector<boolean>();
      const stop = db.onDocSnapshot(path, (s) => views.push(s.exists()));
      await views.until((exists) => !exists);
      await db.setDoc(`users/${uid}/notes/allowed`, { n: 1 });
      const batch = db.batch();
      batch.set(path, { n: 2 });
      batch.set(`users/${uid}/notes/over-too`, { n: 3 });
      const error = await batch
        .commit()
        .catch((e: Error & { code?: string }) => e);
      expect(error).toMatchObject({ code: "resource-exhausted" });
      expect(String(error)).toMatch(/quota/i);
      // Shown at once, then taken back when the service refused it.
      await eventually(
        () => views.items.join() === "false,true,false",
        "rollback",
      );
      stop();

      // The second write of the day spends the quota: live queries opened
      // from now on are refused.
      await db.setDoc(`users/${uid}/notes/second`, { n: 4 });
      const refused = collector<string>();
      const stopNotes = db.onQuerySnapshot(
        { collection: `users/${uid}/notes` },
        () => {},
        (e) => refused.push((e as Error & { code?: string }).code ?? ""),
      );
      expect(await refused.until(() => true)).toBe("resource-exhausted");
      stopNotes();
    } finally {
      await limited.dispose();
    }
  });
});
