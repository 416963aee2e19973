import { describe, expect, test } from "vitest";
import type { MessageRecord } from "../store/types.ts";
import {
  persistentHistory,
  retryHistory,
  temporaryHistory,
} from "./history.ts";

const user = (content: string): MessageRecord => ({
  id: content,
  role: "user",
  content,
});
const reply = (
  content: string,
  status: "done" | "loading" = "done",
): MessageRecord => ({
  id: content || "empty",
  role: "ai",
  content,
  status,
});
/** History as "u:text m:text" for compact expectations. */
const brief = (turns: ReturnType<typeof persistentHistory>) =>
  turns.map((t) => `${t.role[0]}:${t.parts[0]!.text}`).join(" ");

describe("history of a stored turn", () => {
  test.each([
    {
      name: "only the first reply of a group survives and the prompt ends it",
      shown: [user("q1"), reply("flash says"), reply("pro says")],
      prompt: "q2",
      expected: "u:q1 m:flash says u:q2",
    },
    {
      // Two user turns in a row: the second (the prompt) gives way; the
      // request adds the prompt as its own last turn anyway.
      name: "unfinished and empty replies are dropped",
      shown: [
        user("q1"),
        reply("", "loading"),
        reply("late", "loading"),
        reply(""),
      ],
      prompt: "q2",
      expected: "u:q1",
    },
    {
      name: "a leading reply is skipped",
      shown: [reply("orphan"), user("q1"), reply("a1")],
      prompt: "q2",
      expected: "u:q1 m:a1 u:q2",
    },
    {
      name: "a prompt already in the list is not added again",
      shown: [user("same"), reply("a1")],
      prompt: "same",
      expected: "u:same m:a1",
    },
  ])("$name", ({ shown, prompt, expected }) => {
    expect(brief(persistentHistory(shown, prompt))).toBe(expected);
  });

  test("keeps the last ten turns", () => {
    const shown = Array.from({ length: 8 }, (_, i) => [
      user(`q${i}`),
      reply(`a${i}`),
    ]).flat();
    const turns = persistentHistory(shown, "now");
    expect(turns).toHaveLength(10);
    expect(brief(turns).startsWith("m:a3 u:q4")).toBe(true);
    expect(brief(turns).endsWith("u:now")).toBe(true);
  });
});

describe("Ghost and retry histories", () => {
  test("Ghost mode keeps everything, loading replies included, plus the prompt", () => {
    const before = [user("q1"), reply("", "loading"), reply("a")];
    expect(brief(temporaryHistory(before, user("q2")))).toBe(
      "u:q1 m: m:a u:q2",
    );
  });

  test("a retry takes finished messages before the retried one, roles may repeat", () => {
    const list = [
      user("q1"),
      reply("a1"),
      reply("a2"),
      reply("", "loading"),
      user("q2"),
      reply("retried"),
    ];
    expect(brief(retryHistory(list, 5))).toBe("u:q1 m:a1 m:a2 u:q2");
  });
});
