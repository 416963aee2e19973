// Votes, reasons and the form's offline queue against the real glimmet-cloud.
import { afterEach, beforeAll, describe, expect, test, vi } from "vitest";
import type { CloudClient } from "../../foundation/cloud/index.ts";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import { device } from "../../foundation/cloud/testing/fixtures.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import { enqueue, flushQueue, SYNCED } from "./feedbackQueue.ts";
import { SAVED_OFFLINE, submitFeedback } from "./submitFeedback.ts";
import { createVoteStore } from "./voteStore.ts";

const cloud = cloudPerFile();
let client: CloudClient;
let uid: string;

beforeAll(async () => {
  client = cloud.keep(device(cloud.service.baseUrl).client());
  uid = (await client.auth.signInAnonymously()).user.uid;
});
afterEach(() => localStorage.clear());

const quiet = () => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
};

async function feedback(where: { field: string; value: unknown }[] = []) {
  const found = await client.db.getDocs(
    { collection: "feedback", where },
    "server",
  );
  return found.docs.map((d): Record<string, unknown> => ({
    id: d.id,
    ...d.data(),
  }));
}

function votes(reachable = () => true) {
  const shown: NoticeInput[] = [];
  const store = createVoteStore({
    db: client.db,
    reachable,
    email: () => "ada@example.test",
    notify: (n) => void shown.push(n),
  });
  return { store, shown };
}

describe("reply votes", { timeout: 30_000 }, () => {
  test("a vote is stored once and its reason lands on the same record", async () => {
    quiet();
    const { store, shown } = votes();
    const reply = { id: "m1", persona: "claude", content: "An answer" };
    const at = { chatId: `chat-${uid}`, prompt: "A question" };
    await store.vote(reply, "bad", at);
    await store.vote(reply, "good", at);
    expect(store.voteOf("m1")).toBe("bad");
    await store.reason(reply, "Too long", at);
    const stored = await feedback([{ field: "chatId", value: at.chatId }]);
    expect(stored).toEqual([
      expect.objectContaining({
        userEmail: "ada@example.test",
        persona: "claude",
        feedbackType: "bad",
        aiResponse: "An answer",
        userPrompt: "A question",
        appVersion: "0.0.0",
        reason: "Too long",
      }),
    ]);
    expect(shown.map((n) => n.text)).toEqual([
      "Feedback received! Tell us why below... ❤️",
      'Reason saved: "Too long". Thank you! ❤️',
    ]);
    // Kept on the device for the next start.
    expect(createVoteStore({ ...votesDeps() }).voteOf("m1")).toBe("bad");
  });

  test("after a reload a reason finds the newest bad record of that persona by query", async () => {
    quiet();
    const at = { chatId: `reload-${uid}`, prompt: null };
    await votes().store.vote(
      { id: "old", persona: "grok", content: "a" },
      "bad",
      at,
    );
    await new Promise((r) => setTimeout(r, 5));
    await votes().store.vote(
      { id: "new", persona: "grok", content: "b" },
      "bad",
      at,
    );
    // A new page: the record ids are gone, the reason goes by query.
    await votes().store.reason(
      { id: "x", persona: "grok", content: "" },
      "Slow",
      at,
    );
    const stored = await feedback([{ field: "chatId", value: at.chatId }]);
    const byResponse = Object.fromEntries(
      stored.map((r) => [r["aiResponse"], r["reason"]]),
    );
    expect(byResponse).toEqual({ a: undefined, b: "Slow" });
  });

  test("offline, a vote is kept on the device only", async () => {
    quiet();
    const at = { chatId: `offline-${uid}`, prompt: null };
    const { store } = votes(() => false);
    await store.vote({ id: "o1", persona: "pro", content: "c" }, "good", at);
    expect(store.voteOf("o1")).toBe("good");
    expect(await feedback([{ field: "chatId", value: at.chatId }])).toEqual([]);
  });
});

function votesDeps() {
  return {
    db: client.db,
    reachable: () => true,
    email: () => null,
    notify: () => undefined,
  };
}

const form = (message: string) => ({
  category: "bug",
  rating: 3,
  message,
  email: "x@example.test",
  createdAt: "2026-01-01T00:00:00.000Z",
  appVersion: "Release Candidate 12.0",
  isOffline: true,
});

describe("the form's offline queue", { timeout: 30_000 }, () => {
  const queueDeps = (shown: NoticeInput[] = []) => ({
    db: client.db,
    online: () => true,
    notify: (n: NoticeInput) => void shown.push(n),
  });

  test("two flushes at once store each record once, and keep one queued meanwhile", async () => {
    quiet();
    // A flush of an empty queue ends at once and holds up no later one.
    await flushQueue(queueDeps());
    enqueue({
      ...form("first"),
      queueId: client.db.newDocumentPath("feedback").split("/")[1]!,
    });
    enqueue({
      ...form("second"),
      queueId: client.db.newDocumentPath("feedback").split("/")[1]!,
    });
    const shown: NoticeInput[] = [];
    const one = flushQueue(queueDeps(shown));
    const two = flushQueue(queueDeps(shown));
    // Appended while the flush runs: not part of it, not lost.
    const late = {
      ...form("late"),
      queueId: client.db.newDocumentPath("feedback").split("/")[1]!,
    };
    enqueue(late);
    await Promise.all([one, two]);
    const stored = (await feedback()).filter((r) =>
      ["first", "second"].includes(r["message"] as string),
    );
    expect(stored.map((r) => r["message"]).sort()).toEqual(["first", "second"]);
    expect(stored.every((r) => r["isOffline"] === true && r["syncedAt"])).toBe(
      true,
    );
    expect(
      JSON.parse(localStorage.getItem("glimmet_den_pending_feedback")!),
    ).toEqual([late]);

    await flushQueue(queueDeps(shown));
    expect(localStorage.getItem("glimmet_den_pending_feedback")).toBeNull();
    expect(shown.map((n) => n.text)).toEqual([SYNCED]);
  });

  test("a record whose earlier write landed after all is removed, not stored twice", async () => {
    quiet();
    const queueId = client.db.newDocumentPath("feedback").split("/")[1]!;
    await client.db.setDoc(`feedback/${queueId}`, {
      ...form("landed late"),
      timestamp: "t",
    });
    enqueue({ ...form("landed late"), queueId });
    await flushQueue(queueDeps());
    expect(localStorage.getItem("glimmet_den_pending_feedback")).toBeNull();
    expect(
      (await feedback()).filter((r) => r["message"] === "landed late"),
    ).toHaveLength(1);
  });

  test("a write that never answers ends as queued, not as sent", async () => {
    quiet();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const shown: NoticeInput[] = [];
      const outcome = submitFeedback(
        { category: "feedback", rating: 5, message: "hello", email: "" },
        {
          db: {
            ...client.db,
            newDocumentPath: (c: string) => client.db.newDocumentPath(c),
            setDoc: () => new Promise<void>(() => {}),
            getDoc: (...a) => client.db.getDoc(...a),
          },
          online: () => true,
          cloudAvailable: () => true,
          notify: (n) => void shown.push(n),
          apiFetch: () => Promise.reject(new Error("not reached")),
          placeholderEmail: "placeholder@example.test",
        },
      );
      await vi.advanceTimersByTimeAsync(8_000);
      expect(await outcome).toBe("queued");
      expect(shown.map((n) => n.text)).toEqual([SAVED_OFFLINE]);
      const queued = JSON.parse(
        localStorage.getItem("glimmet_den_pending_feedback")!,
      );
      expect(queued).toEqual([
        expect.objectContaining({
          message: "hello",
          email: "placeholder@example.test",
          isOffline: false,
        }),
      ]);
    } finally {
      vi.useRealTimers();
    }
  });
});
