import { describe, expect, test } from "vitest";
import type { Attempt } from "../media/lookupMemo.ts";
import { createFeedFetch, lookUpNews } from "./newsLookup.ts";
import { flattenFeed, rankArticles } from "./newsRanking.ts";
import { resolveNewsTopic } from "./newsTopic.ts";

describe("news topics", () => {
  test.each([
    // The longest synonym that occurs as a whole word names the entity.
    ["news nasa artemis", "🛰️ NASA Space News", "nasa"],
    ["news: what's new with Claude?", "✳️ Claude AI Dispatch", "claude"],
    ["news google", "🔍 Google Tech Dispatch", "google"],
    ["news dc studios slate", "🦇 DC Entertainment Headlines", "dc"],
    ["news cricket", "🏏 Cricket News Dispatch", undefined],
    ["news mls transfers", "⚽ Soccer News Dispatch", undefined],
    ["news formula1 calendar", "🏎️ Formula 1 News Dispatch", undefined],
    ["news india election", "🇮🇳 India Headlines", undefined],
    ["news hollywood gossip", "🍿 Entertainment Headlines", undefined],
    ["news today", "📰 Global Headlines", undefined],
  ])("%j → %s", (prompt, title, entity) => {
    const topic = resolveNewsTopic(prompt);
    expect(topic.title).toBe(title);
    expect(topic.detectedEntity?.id).toBe(entity);
  });

  test("an entity gathers its children's words and carries its parent", () => {
    const google = resolveNewsTopic("news google");
    expect(google.keywords).toEqual(
      expect.arrayContaining(["gemini", "deepmind", "pichai"]),
    );
    expect(google.categoryKeys).toEqual(["Technology", "Science"]);
    const claude = resolveNewsTopic("news claude");
    expect(claude.detectedEntity?.parent).toMatchObject({
      id: "anthropic",
      name: "Anthropic",
    });
  });
});

describe("the feed", () => {
  test.each([
    [
      "a list",
      [{ title: "A", snippet: "s" }],
      [{ title: "A", description: "s", category: "" }],
    ],
    [
      "a map of category → list",
      { Science: [{ title: "B" }], Note: "x" },
      [{ title: "B", category: "Science" }],
    ],
    ["an empty list", [], []],
    ["an object of no lists", { status: "ok", feed: {}, items: 3 }, null],
    ["text", "oops", null],
  ])("%s", (_label, answer, expected) => {
    const articles = flattenFeed(answer);
    if (expected === null) expect(articles).toBeNull();
    else expect(articles).toMatchObject(expected);
  });

  test("articles about the entity come first; repeats are dropped; the rest of the feed stays out", () => {
    const feed = flattenFeed({
      Business: [{ title: "Markets close higher", source: "Wire" }],
      World: [
        { title: "NASA sets new date for Artemis II", source: "Space Daily" },
      ],
      Science: [
        {
          title: "Crew returns from the space station",
          description: "A NASA capsule splashed down.",
          source: "Orbit",
        },
        { title: "NASA sets new date for Artemis II ", source: "Copy" },
      ],
    })!;
    const ranked = rankArticles(feed, resolveNewsTopic("news nasa artemis"));
    // A keyword in the title (250) and the description (150) beats the title alone.
    expect(ranked.map((a) => [a.title, a.source])).toEqual([
      ["Crew returns from the space station", "Orbit"],
      ["NASA sets new date for Artemis II", "Space Daily"],
    ]);
  });

  test("with no article scoring, the feed's first ten are shown", () => {
    const feed = Array.from({ length: 12 }, (_, i) => ({
      title: `Story ${i}`,
    }));
    const ranked = rankArticles(
      flattenFeed(feed)!,
      resolveNewsTopic("news nasa"),
    );
    expect(ranked).toHaveLength(10);
  });
});

describe("the news look-up", () => {
  const attempt: Attempt = async (_what, call) => {
    try {
      return await call();
    } catch {
      return undefined;
    }
  };
  const feedAnswering = (status: number, body: unknown) =>
    createFeedFetch(
      async () => new Response(JSON.stringify(body), { status }),
      "https://news.test/feed",
    );

  test.each([
    ["an empty feed", feedAnswering(200, [])],
    ["a failing feed", feedAnswering(500, {})],
    ["an unreadable feed", feedAnswering(200, { status: "ok", items: 1 })],
    ["no feed configured", createFeedFetch(async () => new Response("[]"), "")],
  ])("%s gives no articles", async (_label, feed) => {
    const result = await lookUpNews("news nasa", { feed, attempt });
    expect(result.articles).toEqual([]);
    expect(result.topic.title).toBe("🛰️ NASA Space News");
  });
});
