// @vitest-environment node
// Live subscriptions, latency compensation and the offline queue against the
// real glimmet-cloud, which these tests stop and restart on the same data.
import { describe, expect, test, vi } from "vitest";
import { cloudPerFile } from "../testing/cloudPerFile.ts";
import { SESSION_KEY } from "../auth/session.ts";
import {
  collector,
  device,
  eventually,
  recordingFetch,
  within,
  type Device,
} from "../testing/fixtures.ts";
import type { CloudClient, DocumentSnapshot, QuerySnapshot } from "../types.ts";
import { Timestamp, serverTimestamp } from "./values.ts";

const cloud = cloudPerFile();

function open(phone: Device, extra?: Parameters<Device["client"]>[0]) {
  const client = phone.client(extra);
  cloud.keep(client);
  return client;
}

async function signedInDevice() {
  const phone = device(cloud.service.baseUrl);
  const client = open(phone);
  const { user } = await client.auth.signInAnonymously();
  return { phone, client, uid: user.uid };
}

/** A second device signed in to the same account. */
function sameAccountElsewhere(phone: Device): CloudClient {
  const other = device(cloud.service.baseUrl);
  other.storage.set(SESSION_KEY, phone.storage.get(SESSION_KEY)!);
  return open(other);
}

const ids = (snapshot: QuerySnapshot) =>
  snapshot.docs.map((d) => d.id).join(",");

describe("live subscriptions", { timeout: 30_000 }, () => {
  test("a local write shows at once as pending, then as the confirmed copy", async () => {
    const { client, uid } = await signedInDevice();
    const path = `users/${uid}/notes/live`;
    const seen = collector<DocumentSnapshot>();
    const stop = client.db.onDocSnapshot(path, (s) => seen.push(s));
    await seen.until((s) => !s.exists());

    const before = Date.now();
    const written = client.db.setDoc(path, {
      text: "hi",
      at: serverTimestamp(),
    });
    const pending = await seen.until((s) => s.exists());
    expect(pending.metadata.hasPendingWrites).toBe(true);
    // Until the commit the device's clock stands in for the server's.
    expect((pending.get("at") as Timestamp).toMillis()).toBeGreaterThanOrEqual(
      before - 1000,
    );

    await written;
    const confirmed = await seen.until(
      (s) => s.exists() && !s.metadata.hasPendingWrites,
    );
    expect(confirmed.get("text")).toBe("hi");
    expect(confirmed.get("at")).toBeInstanceOf(Timestamp);
    stop();
  });

  test("query subscriptions follow writes from another device in order", async () => {
    const { phone, client, uid } = await signedInDevice();
    const elsewhere = sameAccountElsewhere(phone);
    const collection = `users/${uid}/items`;
    const seen = collector<QuerySnapshot>((s) => [ids(s), s.metadata]);
    const stop = client.db.onQuerySnapshot(
      { collection, orderBy: { field: "n", direction: "desc" }, limit: 2 },
      (s) => seen.push(s),
    );
    await seen.until((s) => s.empty);
    await within(
      "elsewhere.db.setDoc",
      elsewhere.db.setDoc(`${collection}/a`, { n: 1 }),
    );
    await within(
      "elsewhere.db.setDoc",
      elsewhere.db.setDoc(`${collection}/b`, { n: 2 }),
    );
    await within(
      "elsewhere.db.setDoc",
      elsewhere.db.setDoc(`${collection}/c`, { n: 3 }),
    );
    await seen.until((s) => ids(s) === "c,b");
    await within(
      "elsewhere.db.deleteDoc",
      elsewhere.db.deleteDoc(`${collection}/c`),
    );
    await seen.until((s) => ids(s) === "b,a");
    stop();
  });

  test("a dropped connection resumes without losing or repeating a change", async () => {
    const { phone, client, uid } = await signedInDevice();
    const elsewhere = sameAccountElsewhere(phone);
    const collection = `users/${uid}/feed`;
    const seen = collector<string>();
    const stop = client.db.onQuerySnapshot({ collection }, (s) =>
      seen.push(ids(s)),
    );
    await seen.until((list) => list === "");
    await within(
      "elsewhere.db.setDoc",
      elsewhere.db.setDoc(`${collection}/one`, { n: 1 }),
    );
    await seen.until((list) => list === "one");

    await within("service.restart", cloud.service.restart()); // every open long poll is cut
    await within(
      "elsewhere.db.setDoc",
      elsewhere.db.setDoc(`${collection}/two`, { n: 2 }),
    );
    await seen.until((list) => list === "one,two");
    await within(
      "elsewhere.db.setDoc",
      elsewhere.db.setDoc(`${collection}/three`, { n: 3 }),
    );
    await seen.until((list) => list === "one,three,two");
    expect(seen.items).toEqual(["", "one", "one,two", "one,three,two"]);
    stop();
  });

  test("unsubscribing ends the long poll and starts no other", async () => {
    const { phone, uid } = await signedInDevice();
    const requests = recordingFetch();
    const client = open(phone, { fetch: requests.fetch });
    const path = `users/${uid}/notes/watched`;
    const seen = collector<DocumentSnapshot>();
    const stop = client.db.onDocSnapshot(path, (s) => seen.push(s));
    await seen.until(() => true);
    const polls = () =>
      [...requests.open].filter((r) => r.path === "/v1/listen");
    await eventually(() => polls().length === 1, "a long poll waits");
    const poll = polls()[0]!;

    stop();
    expect(poll.signal?.aborted).toBe(true);
    await eventually(() => polls().length === 0, "the long poll ended");
    const sentBefore = requests.sent.filter((p) => p === "/v1/listen").length;
    await within("client.db.setDoc", client.db.setDoc(path, { changed: true }));
    expect(requests.sent.filter((p) => p === "/v1/listen")).toHaveLength(
      sentBefore,
    );
    expect(seen.items.some((s) => s.exists())).toBe(false);
  });
});

describe("one long poll for every subscription", { timeout: 30_000 }, () => {
  /** The recording fetch, and the most /v1/listen requests open at once. */
  function countingPolls() {
    const requests = recordingFetch();
    let most = 0;
    const fetchImpl: typeof requests.fetch = (input, init) => {
      const answer = requests.fetch(input, init);
      const open = [...requests.open].filter((r) => r.path === "/v1/listen");
      most = Math.max(most, open.length);
      return answer;
    };
    return { ...requests, fetch: fetchImpl, most: () => most };
  }

  test("twenty subscriptions share one poll, and a change reaches its own", async () => {
    const { phone, uid } = await signedInDevice();
    const elsewhere = sameAccountElsewhere(phone);
    const polls = countingPolls();
    const client = open(phone, { fetch: polls.fetch });
    const seen = Array.from({ length: 20 }, () =>
      collector<DocumentSnapshot>(),
    );
    const stops = seen.map((into, i) =>
      client.db.onDocSnapshot(`users/${uid}/cards/c${i}`, (s) => into.push(s)),
    );
    await Promise.all(
      seen.map((into) => into.until((s) => !s.metadata.fromCache)),
    );
    await within(
      "elsewhere.db.setDoc",
      elsewhere.db.setDoc(`users/${uid}/cards/c7`, { n: 7 }),
    );
    expect((await seen[7]!.until((s) => s.exists())).get("n")).toBe(7);
    expect(
      seen.filter((into) => into.items.some((s) => s.exists())),
    ).toHaveLength(1);
    expect(polls.most()).toBe(1);
    stops.forEach((stop) => stop());
  });

  test("a subscription that joins while the poll waits gets its result at once", async () => {
    const { phone, uid } = await signedInDevice();
    // Written elsewhere: this device's cache does not know it.
    await within(
      "elsewhere.db.setDoc",
      sameAccountElsewhere(phone).db.setDoc(`users/${uid}/cards/late`, {
        n: 1,
      }),
    );
    const polls = countingPolls();
    const client = open(phone, { fetch: polls.fetch, listenWaitMs: 55_000 });
    const first = collector<DocumentSnapshot>();
    const stopFirst = client.db.onDocSnapshot(`users/${uid}/cards/early`, (s) =>
      first.push(s),
    );
    await first.until((s) => !s.metadata.fromCache);
    await eventually(
      () => [...polls.open].some((r) => r.path === "/v1/listen"),
      "the poll waits",
    );
    // Without a restart this would wait for the poll's 55 seconds.
    const late = collector<DocumentSnapshot>();
    const stopLate = client.db.onDocSnapshot(`users/${uid}/cards/late`, (s) =>
      late.push(s),
    );
    expect(
      (await late.until((s) => !s.metadata.fromCache, 5000)).get("n"),
    ).toBe(1);
    expect(polls.most()).toBe(1);
    stopFirst();
    stopLate();
  });

  test("a refused target ends its own subscription only", async () => {
    const { client, uid } = await signedInDevice();
    const stranger = await signedInDevice();
    const refused = new Promise<Error>((resolve) =>
      client.db.onDocSnapshot(`users/${stranger.uid}`, () => {}, resolve),
    );
    const mine = collector<DocumentSnapshot>();
    const stop = client.db.onDocSnapshot(`users/${uid}/cards/mine`, (s) =>
      mine.push(s),
    );
    expect(await within("the refusal", refused)).toMatchObject({
      code: "permission-denied",
    });
    await within(
      "client.db.setDoc",
      client.db.setDoc(`users/${uid}/cards/mine`, { n: 1 }),
    );
    await mine.until((s) => s.get("n") === 1 && !s.metadata.hasPendingWrites);
    stop();
  });
});

describe("offline", { timeout: 30_000 }, () => {
  test("writes made offline survive a reload and replay in order", async () => {
    const { phone, client, uid } = await signedInDevice();
    const first = `users/${uid}/notes/first`;
    const second = `users/${uid}/notes/second`;
    await within("client.db.setDoc", client.db.setDoc(first, { v: 0 }));
    const seen = collector<DocumentSnapshot>();
    const stop = client.db.onDocSnapshot(first, (s) => seen.push(s));
    await seen.until((s) => s.get("v") === 0);

    await within("cloud.service.stop", cloud.service.stop());
    // Left unsettled while the service is away, as the hosted client does.
    void client.db.setDoc(second, { v: 1, at: serverTimestamp() });
    void client.db.updateDoc(second, { v: 2 });
    void client.db.updateDoc(first, { v: 1, after: "second" });
    const pending = await seen.until((s) => s.get("v") === 1);
    expect(pending.metadata.hasPendingWrites).toBe(true);

    const cached = await client.db.getDoc(second);
    const madeAt = cached.get("at") as Timestamp;
    expect(cached.data()).toEqual({ v: 2, at: madeAt });
    expect(cached.metadata).toEqual({
      hasPendingWrites: true,
      fromCache: true,
    });
    const serverOnly = await client.db
      .getDoc(second, "server")
      .catch((e: Error & { code?: string }) => e);
    expect(serverOnly).toMatchObject({ code: "unavailable" });
    expect(String(serverOnly)).toMatch(/offline/);
    stop();
    await client.close();

    // Reloaded while still offline: the cache and the queue come back.
    const reloaded = open(phone);
    expect(reloaded.currentUser()?.uid).toBe(uid);
    const offlineSeen = collector<DocumentSnapshot>();
    const stopOffline = reloaded.db.onDocSnapshot(second, (s) =>
      offlineSeen.push(s),
    );
    const fromCache = await offlineSeen.until((s) => s.exists());
    // The server time still reads as the time the write was made, not the
    // reload's (an order by time stays as it was).
    expect(fromCache.data()).toEqual({ v: 2, at: madeAt });
    expect(fromCache.metadata).toEqual({
      hasPendingWrites: true,
      fromCache: true,
    });

    await within("service.restart", cloud.service.restart());
    await within(
      "reloaded.db.waitForPendingWrites",
      reloaded.db.waitForPendingWrites(),
    );
    const confirmed = await offlineSeen.until(
      (s) => !s.metadata.hasPendingWrites,
    );
    expect(confirmed.get("v")).toBe(2);
    expect((await reloaded.db.getDoc(first, "server")).data()).toEqual({
      v: 1,
      after: "second",
    });
    stopOffline();
  });

  test("a write made as the page closes reaches the service from the next page", async () => {
    const { phone, client, uid } = await signedInDevice();
    const path = `users/${uid}/notes/last-moment`;
    // The page goes away before the device's database has the write.
    const written = client.db.setDoc(path, { v: 1, at: serverTimestamp() });
    const closing = client.close();
    await expect(written).rejects.toMatchObject({
      code: "failed-precondition",
    });
    await closing;

    const reloaded = open(phone);
    await within(
      "reloaded.db.waitForPendingWrites",
      reloaded.db.waitForPendingWrites(),
    );
    const stored = await reloaded.db.getDoc(path, "server");
    expect(stored.get("v")).toBe(1);
    expect(stored.get("at")).toBeInstanceOf(Timestamp);
    // Sent once: a third page has nothing left to send.
    expect(phone.storage.get("glimmet_den_cloud_cache_unstored")).toBeNull();
  });

  test("a write still waiting never reads as made before the last commit", async () => {
    const { client, uid } = await signedInDevice();
    const earlier = `users/${uid}/notes/earlier`;
    const later = `users/${uid}/notes/later`;
    await client.db.setDoc(earlier, { at: serverTimestamp() });
    const committed = (await client.db.getDoc(earlier)).get("at") as Timestamp;

    await within("cloud.service.stop", cloud.service.stop());
    // The device's clock is a minute behind the service's.
    const clock = vi.spyOn(Date, "now");
    clock.mockImplementation(() => committed.toMillis() - 60_000);
    try {
      void client.db.setDoc(later, { at: serverTimestamp() });
      const waiting = await client.db.getDoc(later);
      expect(waiting.metadata.hasPendingWrites).toBe(true);
      expect(
        (waiting.get("at") as Timestamp).toMillis(),
      ).toBeGreaterThanOrEqual(committed.toMillis());
    } finally {
      clock.mockRestore();
      await within("service.restart", cloud.service.restart());
    }
    await within("waitForPendingWrites", client.db.waitForPendingWrites());
    const stored = (await client.db.getDoc(later, "server")).get(
      "at",
    ) as Timestamp;
    expect(stored.toMillis()).toBeGreaterThanOrEqual(committed.toMillis());
  });

  test("queries read from the cache while the service is away", async () => {
    const { client, uid } = await signedInDevice();
    const collection = `users/${uid}/shelf`;
    await within(
      "client.db.setDoc",
      client.db.setDoc(`${collection}/x`, { n: 2 }),
    );
    await within(
      "client.db.setDoc",
      client.db.setDoc(`${collection}/y`, { n: 1 }),
    );
    const query = { collection, orderBy: { field: "n" } } as const;
    expect(ids(await client.db.getDocs(query))).toBe("y,x");

    await within("cloud.service.stop", cloud.service.stop());
    try {
      void client.db.setDoc(`${collection}/z`, { n: 0 });
      const offline = await client.db.getDocs(query);
      expect(ids(offline)).toBe("z,y,x");
      expect(offline.metadata).toEqual({
        hasPendingWrites: true,
        fromCache: true,
      });
      const error = await client.db
        .getDocs({ collection: `users/${uid}/never-read` })
        .catch((e: Error & { code?: string }) => e);
      expect(error).toMatchObject({ code: "unavailable" });
      expect(String(error)).toMatch(/offline/);
    } finally {
      await within("service.restart", cloud.service.restart());
    }
    await within(
      "client.db.waitForPendingWrites",
      client.db.waitForPendingWrites(),
    );
    expect(ids(await client.db.getDocs(query, "server"))).toBe("z,y,x");
  });
});
