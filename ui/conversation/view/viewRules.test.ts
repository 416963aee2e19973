import { describe, expect, it } from "vitest";
import { areaContent } from "./areaContent.ts";
import { clipFor, lineHeightOf } from "./clipping.ts";
import { firstName } from "./HomeScreen.tsx";
import { groupMessages, orderedReplies } from "./grouping.ts";
import {
  isKeyError,
  isLongUserText,
  shareText,
  showsUserText,
  splitThinking,
} from "./replyText.ts";
import { scrollMove } from "./scrolling.ts";
import type { ShownMessage } from "./viewTypes.ts";

const user = (id: string, content = id): ShownMessage => ({
  id,
  role: "user",
  content,
});
const ai = (id: string, persona?: string): ShownMessage => ({
  id,
  role: "ai",
  content: `reply ${id}`,
  status: "done",
  ...(persona ? { persona } : {}),
});

describe("grouping", () => {
  it("makes each prompt its own group and each run of replies one turn", () => {
    const list = [
      user("u1"),
      ai("a1", "flash"),
      ai("a2", "pro"),
      user("u2"),
      user("u3"),
      ai("a3", "grok"),
    ];
    const groups = groupMessages(list);
    expect(
      groups.map((g) =>
        g.kind === "user"
          ? `user:${g.message.id}`
          : `ai:${g.messages.map((m) => m.id).join(",")}<-${g.prompt}`,
      ),
    ).toEqual(["user:u1", "ai:a1,a2<-u1", "user:u2", "user:u3", "ai:a3<-u3"]);
  });

  it("keeps a turn's key while its replies re-sort", () => {
    const before = groupMessages([
      user("u1"),
      ai("a1", "flash"),
      ai("a2", "pro"),
    ]);
    const after = groupMessages([
      user("u1"),
      ai("a2", "pro"),
      ai("a1", "flash"),
    ]);
    expect(after.map((g) => g.key)).toEqual(before.map((g) => g.key));
  });

  it("gives a leading turn the last prompt of the list", () => {
    const groups = groupMessages([ai("a0", "flash"), user("later")]);
    expect(groups[0]).toMatchObject({ kind: "ai", prompt: "later" });
    expect(groupMessages([ai("a0", "flash")])[0]).toMatchObject({ prompt: "" });
  });

  it("orders a turn's replies by persona whatever their arrival, dropping unknown personas", () => {
    const arrived = [
      ai("g", "grok"),
      ai("x", "nobody"),
      ai("c", "claude"),
      ai("none"),
      ai("f", "flash"),
      ai("r", "random"),
      ai("t", "thinking"),
    ];
    expect(orderedReplies(arrived).map((m) => m.id)).toEqual([
      "f",
      "t",
      "c",
      "g",
      "r",
    ]);
  });
});

describe("reply text", () => {
  it.each([
    ["Logic: a Answer: b", { reasoning: "a", answer: "b" }],
    [
      "Logic: step one\nstep two\nAnswer: 42 Answer: again",
      { reasoning: "step one\nstep two", answer: "42 Answer: again" },
    ],
    ["Logic: hmm Thinking: yes", { reasoning: "Logic: hmm", answer: "yes" }],
    ["Logic: Answer: only", null], // nothing to reveal: whole content shown
    ["Answer: b", null],
    ["plain reply", null],
    ["Logic: no marker after", null],
  ])("splits %j", (content, expected) => {
    expect(splitThinking(content)).toEqual(expected);
  });

  it.each([
    ["a".repeat(500), false],
    ["a".repeat(501), true],
    [Array(12).fill("line").join("\n"), false],
    [Array(13).fill("line").join("\n"), true],
  ])("collapses long prompts (%#)", (text, long) => {
    expect(isLongUserText(text)).toBe(long);
  });

  it("hides empty and attachment-marker prompts", () => {
    expect(showsUserText("")).toBe(false);
    expect(showsUserText("[Attachment: cat.png]")).toBe(false);
    expect(showsUserText("look [Attachment: x]")).toBe(true);
  });

  it("builds the share text and spots key errors", () => {
    expect(shareText("Grok", "hi")).toBe(
      'Hey! Check out what Grok told me 🤣🤣🤣\n\n"hi"\n\n— The Glimmet Den 🪲',
    );
    expect(isKeyError("Error: no key")).toBe(true);
    expect(isKeyError("missing GEMINI_API_KEY here")).toBe(true);
    expect(isKeyError("An Error: inside")).toBe(false);
  });
});

describe("long reply clipping", () => {
  it.each([
    [5 * 20, 20, false],
    [5.05 * 20, 20, false],
    [6 * 20, 20, true],
    [101, 20, false],
    [0, 0, false],
  ])("height %d at line height %d clipped: %s", (height, line, clipped) => {
    expect(clipFor(height, line)).toEqual({ clipped, heightPx: 5 * line });
  });

  const styled = (lineHeight: string, fontSize: string) => () => ({
    lineHeight,
    fontSize,
  });

  it("reads the line height from the first text block, else from the font size", () => {
    const box = document.createElement("div");
    box.innerHTML = "<div><p>x</p></div>";
    const seen: string[] = [];
    const style = (element: Element) => {
      seen.push(element.localName);
      return { lineHeight: "22px", fontSize: "16px" };
    };
    expect(lineHeightOf(box, style)).toBe(22);
    expect(seen).toEqual(["p"]);
    expect(lineHeightOf(box, styled("normal", "16px"))).toBe(26);
    expect(lineHeightOf(box, styled("normal", ""))).toBeCloseTo(22.75);
  });
});

describe("scrolling", () => {
  const base = {
    conversationOpen: true,
    listLength: 4,
    typing: false,
    onlyOneUserMessage: false,
    distanceFromBottomPx: 400,
    conversationChanged: false,
  };
  it.each([
    ["far from the bottom", {}, null],
    [
      "near the bottom",
      { distanceFromBottomPx: 149 },
      { delayMs: 0, behavior: "smooth" },
    ],
    [
      "near the bottom while typing",
      { distanceFromBottomPx: 0, typing: true },
      { delayMs: 0, behavior: "instant" },
    ],
    [
      "the first prompt",
      { onlyOneUserMessage: true, listLength: 1 },
      { delayMs: 0, behavior: "smooth" },
    ],
    [
      "another conversation",
      { conversationChanged: true },
      { delayMs: 50, behavior: "smooth" },
    ],
    [
      "no conversation open",
      { conversationOpen: false, conversationChanged: true },
      null,
    ],
    ["an empty list", { listLength: 0, distanceFromBottomPx: 0 }, null],
    [
      "an empty list while typing",
      { listLength: 0, typing: true, distanceFromBottomPx: 0 },
      { delayMs: 0, behavior: "instant" },
    ],
  ])("%s", (_name, change, expected) => {
    expect(scrollMove({ ...base, ...change })).toEqual(expected);
  });
});

describe("conversation area", () => {
  it.each([
    ["home", false, false, "home"],
    ["chaos", false, false, "chaos"],
    ["chat", false, false, "conversation"],
    ["home", true, false, "conversation"],
    ["chaos", false, true, "conversation"],
  ])(
    "tab %s, open %s, ghost %s shows %s",
    (activeTab, conversationOpen, temporary, shown) => {
      expect(areaContent({ activeTab, conversationOpen, temporary })).toBe(
        shown,
      );
    },
  );

  it.each([
    ["Ada Lovelace", "Ada"],
    ["  ", "User"],
    [null, "User"],
  ])("greets %j as %s", (name, shown) => {
    expect(firstName(name)).toBe(shown);
  });
});
