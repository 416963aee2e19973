import { describe, expect, test } from "vitest";
import { webAddress } from "./links.ts";
import { createLookupMemo, type Attempt } from "./lookupMemo.ts";
import { hasWholeWord, normaliseText, textSimilarity } from "./text.ts";

describe("text rules", () => {
  test.each([
    [
      "  Spider-Man: Into the   Spider-Verse!  ",
      "spider man into the spider verse",
    ],
    ["Five Nights at Freddy's", "five nights at freddy's"],
    ["WALL·E — (2008)", "wall·e 2008"],
    ["", ""],
  ])("normalise %j → %j", (text, expected) => {
    expect(normaliseText(text)).toBe(expected);
  });

  test.each([
    ["movie inception", "inception", true],
    ["movie inceptions", "inception", false],
    ["show me the dark knight", "the dark knight", true],
    ["dark knight rises", "the dark knight", false],
    ["Sci-Fi picks", "sci-fi", true],
    ["a café nearby", "café", true],
    ["cafés", "café", false],
    ["anything", "", false],
  ])("whole word: %j holds %j → %s", (text, phrase, expected) => {
    expect(hasWholeWord(text, phrase)).toBe(expected);
  });

  test.each([
    ["Arsenal", "arsenal", 1],
    ["", "arsenal", 0],
    ["arsenal", "arsenal tula", 0.5 + 0.5 * (7 / 12)],
    ["real madrid castilla", "madrid real", 2 / 3],
    ["golden state", "boston celtics", 0],
    // Words of the first found in the second, over the larger word count.
    ["the the cup", "the world cup final", 3 / 4],
  ])("similarity of %j and %j", (a, b, expected) => {
    expect(textSimilarity(a, b)).toBeCloseTo(expected, 10);
  });
});

describe("outside addresses open only as web addresses", () => {
  test.each([
    ["www.arsenal.com", "https://www.arsenal.com/"],
    ["https://www.nba.com/lakers", "https://www.nba.com/lakers"],
    // A scheme is kept, never prefixed again.
    ["http://example.test/a?b=1", "http://example.test/a?b=1"],
    ["www.example.com:8080/x", "https://www.example.com:8080/x"],
    ["javascript:alert(1)", null],
    ["JavaScript:alert(1)", null],
    ["data:text/html,<b>x</b>", null],
    ["file:///etc/passwd", null],
    ["N/A", null],
    ["", null],
    [null, null],
    ["www.example.com/a b", null],
  ])("%j → %j", (text, expected) => {
    expect(webAddress(text)).toBe(expected);
  });
});

describe("look-ups run once per key", () => {
  test("a remembered answer is reused; concurrent asks share one run", async () => {
    const memo = createLookupMemo<string>(() => undefined);
    let runs = 0;
    const run = async () => `answer ${++runs}`;
    const [a, b] = await Promise.all([
      memo.resolve("k", run),
      memo.resolve("k", run),
    ]);
    expect([a, b, runs]).toEqual(["answer 1", "answer 1", 1]);
    expect(memo.known("k")).toBe("answer 1");
    expect(await memo.resolve("k", run)).toBe("answer 1");
    expect(runs).toBe(1);
  });

  test("an answer reached past a failed request is not remembered", async () => {
    const logged: string[] = [];
    const memo = createLookupMemo<string>((line) => logged.push(line));
    let fail = true;
    const run = async (attempt: Attempt) => {
      const got = await attempt("the service", async () => {
        if (fail) throw new Error("down");
        return "up";
      });
      return got ?? "nothing";
    };
    expect(await memo.resolve("k", run)).toBe("nothing");
    expect(memo.known("k")).toBeUndefined();
    expect(logged).toEqual(["[API Error] the service"]);
    fail = false;
    expect(await memo.resolve("k", run)).toBe("up");
    expect(memo.known("k")).toBe("up");
  });
});
