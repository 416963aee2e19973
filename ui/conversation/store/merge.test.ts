import { describe, expect, test } from "vitest";
import { Timestamp } from "../../foundation/cloud/index.ts";
import { isQuotaError, mergeChatList, mergeMessages } from "./merge.ts";
import { newChatTitle, promptTitle, withoutEmptyFields } from "./records.ts";
import { toMillis } from "./time.ts";
import type { ChatRecord, MessageRecord } from "./types.ts";

describe("record times", () => {
  test.each([
    [
      "database time, fraction ignored",
      new Timestamp(1_700_000_000, 999_000_000),
      1_700_000_000_000,
    ],
    ["plain seconds object", { seconds: 12 }, 12_000],
    ["device clock", new Date(1_700_000_000_123), 1_700_000_000_123],
    [
      "date text",
      "2024-01-02T03:04:05.678Z",
      Date.parse("2024-01-02T03:04:05.678Z"),
    ],
    ["unreadable text", "yesterday-ish", 0],
    ["missing", undefined, 0],
  ])("%s", (_name, value, millis) => {
    expect(toMillis(value)).toBe(millis);
  });
});

const chat = (id: string, seconds: number | null): ChatRecord => ({
  id,
  userId: "u1",
  isChaos: false,
  title: id,
  ...(seconds === null ? {} : { updatedAt: new Timestamp(seconds, 0) }),
});

describe("conversation list", () => {
  test.each([
    {
      name: "newest first",
      delivered: [chat("a", 10), chat("b", 30), chat("c", 20)],
      pending: [],
      order: ["b", "c", "a"],
      stillPending: [],
    },
    {
      name: "same second keeps the delivered order",
      delivered: [
        { ...chat("x", 0), updatedAt: new Timestamp(50, 900_000_000) },
        { ...chat("y", 0), updatedAt: new Timestamp(50, 100_000_000) },
      ],
      pending: [],
      order: ["x", "y"],
      stillPending: [],
    },
    {
      name: "pending ones join until delivered",
      delivered: [chat("a", 10)],
      pending: [
        { ...chat("p", 0), updatedAt: new Date(40_000) },
        { ...chat("a", 0), updatedAt: new Date(99_000) },
      ],
      order: ["p", "a"],
      stillPending: ["p"],
    },
    {
      name: "a missing time counts as 0",
      delivered: [chat("none", null), chat("a", 1)],
      pending: [],
      order: ["a", "none"],
      stillPending: [],
    },
  ])("$name", ({ delivered, pending, order, stillPending }) => {
    const merged = mergeChatList(delivered, pending);
    expect(merged.chats.map((c) => c.id)).toEqual(order);
    expect(merged.pending.map((c) => c.id)).toEqual(stillPending);
  });
});

const message = (
  id: string,
  seconds: number,
  fields: Partial<MessageRecord> = {},
): MessageRecord => ({
  id,
  role: "ai",
  content: "",
  timestamp: new Timestamp(seconds, 0),
  ...fields,
});

describe("open conversation's messages", () => {
  const done = message("r1", 2, { status: "done", content: "Hello!" });
  test.each([
    {
      name: "a finished reply never flips back to a bare placeholder",
      delivered: [message("r1", 2, { status: "loading" })],
      shown: [done],
      pending: [],
      expected: [done],
    },
    {
      name: "a delivered finished reply replaces the shown one",
      delivered: [message("r1", 2, { status: "done", content: "Newer" })],
      shown: [done],
      pending: [],
      expected: [message("r1", 2, { status: "done", content: "Newer" })],
    },
    {
      name: "a loading placeholder with content is taken as delivered",
      delivered: [message("r1", 2, { status: "loading", content: "partial" })],
      shown: [done],
      pending: [],
      expected: [message("r1", 2, { status: "loading", content: "partial" })],
    },
    {
      name: "pending messages not yet delivered are added in time order",
      delivered: [message("u1", 5, { role: "user", content: "hi" })],
      shown: [],
      pending: [
        { ...message("p1", 0), timestamp: new Date(3_000) },
        { ...message("u1", 0), timestamp: new Date(9_000) },
      ],
      expected: [
        { ...message("p1", 0), timestamp: new Date(3_000) },
        message("u1", 5, { role: "user", content: "hi" }),
      ],
    },
    {
      name: "equal times: delivered order, pending after",
      delivered: [message("b", 7), message("a", 7)],
      shown: [],
      pending: [{ ...message("p", 0), timestamp: new Date(7_000) }],
      expected: [
        message("b", 7),
        message("a", 7),
        { ...message("p", 0), timestamp: new Date(7_000) },
      ],
    },
    {
      name: "a reply confirmed before its prompt still follows it",
      delivered: [
        message("r0", 6, {
          status: "done",
          content: "Earlier",
          requestId: "s0",
        }),
        message("r1", 7, { requestId: "s1" }),
      ],
      shown: [],
      pending: [
        {
          ...message("u1", 0, { role: "user", content: "hi", requestId: "s1" }),
          timestamp: new Date(7_400),
        },
      ],
      expected: [
        message("r0", 6, {
          status: "done",
          content: "Earlier",
          requestId: "s0",
        }),
        {
          ...message("u1", 0, { role: "user", content: "hi", requestId: "s1" }),
          timestamp: new Date(7_400),
        },
        message("r1", 7, { requestId: "s1" }),
      ],
    },
    {
      name: "two turns in one second: each prompt before its own replies",
      delivered: [
        message("u0", 7, { role: "user", content: "one", requestId: "s0" }),
        message("r0", 7, { status: "done", content: "A", requestId: "s0" }),
        message("q0", 7, { status: "done", content: "B", requestId: "s0" }),
        message("r1", 7, { requestId: "s1" }),
      ],
      shown: [],
      pending: [
        {
          ...message("u1", 0, {
            role: "user",
            content: "two",
            requestId: "s1",
          }),
          timestamp: new Date(7_400),
        },
      ],
      expected: ["u0", "r0", "q0", "u1", "r1"],
    },
  ])("$name", ({ delivered, shown, pending, expected }) => {
    const shownList = mergeMessages(delivered, shown, pending).messages;
    if (typeof expected[0] === "string")
      expect(shownList.map((m) => m.id)).toEqual(expected);
    else expect(shownList).toEqual(expected);
  });

  test("a delivery keeps the shown copy of every record it leaves unchanged", () => {
    const prompt = message("u1", 4, {
      role: "user",
      content: "hi",
      attachment: { type: "document", name: "a.pdf", size: 3 },
    });
    const replies = ["r1", "r2"].map((id) =>
      message(id, 4, { status: "loading", requestId: "s1" }),
    );
    const shown = [prompt, ...replies];
    const delivered = shown.map((m) => structuredClone(m));
    delivered[2] = { ...delivered[2]!, status: "done", content: "Answer" };
    const merged = mergeMessages(
      delivered.map((m) => ({
        ...m,
        timestamp: new Timestamp(4, 0),
      })),
      shown,
      [],
    ).messages;
    expect(merged[0]).toBe(prompt);
    expect(merged[1]).toBe(replies[0]);
    expect(merged[2]).not.toBe(replies[1]);
    expect(merged[2]).toMatchObject({ status: "done", content: "Answer" });
    // A time that moved is a change too.
    const moved = mergeMessages(
      [{ ...prompt, timestamp: new Timestamp(5, 0) }],
      [prompt],
      [],
    ).messages;
    expect(moved[0]).not.toBe(prompt);
  });

  test("only finished or non-empty deliveries confirm pending copies", () => {
    const merged = mergeMessages(
      [
        message("loading", 1, { status: "loading" }),
        message("done", 1, { status: "done" }),
        message("user", 1, { role: "user", content: "hi" }),
      ],
      [],
      [],
    );
    expect(merged.confirmed).toEqual(["done", "user"]);
  });
});

describe("titles and stored fields", () => {
  const thirtyOne = "abcdefghijklmnopqrstuvwxyz01234";
  test.each([
    [
      "New Chat with a long prompt",
      newChatTitle(thirtyOne),
      thirtyOne.slice(0, 30),
    ],
    ["New Chat without a prompt", newChatTitle(), "New Chat"],
    [
      "sent prompt of 31 characters",
      promptTitle(thirtyOne),
      `${thirtyOne.slice(0, 30)}...`,
    ],
    [
      "sent prompt of 30 characters",
      promptTitle(thirtyOne.slice(0, 30)),
      thirtyOne.slice(0, 30),
    ],
  ])("%s", (_name, title, expected) => {
    expect(title).toBe(expected);
  });

  test("no field is kept empty, nested maps included", () => {
    expect(
      withoutEmptyFields<Record<string, unknown>>({
        role: "user",
        content: "",
        attachment: {
          type: "audio",
          name: undefined,
          transcript: null,
          size: 0,
        },
        requestId: undefined,
      }),
    ).toEqual({ role: "user", attachment: { type: "audio", size: 0 } });
  });

  test.each([
    [{ code: "resource-exhausted", message: "x" }, true],
    [new Error("Quota exceeded: quota of reads"), true],
    [new Error("failed: resource-exhausted"), true],
    [Object.assign(new Error("denied"), { code: "permission-denied" }), false],
  ])("quota failure %#", (error, expected) => {
    expect(isQuotaError(error)).toBe(expected);
  });
});
