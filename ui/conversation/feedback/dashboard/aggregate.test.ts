import { describe, expect, it } from "vitest";
import {
  aggregate,
  asVoteRecord,
  trendText,
  type VoteRecord,
} from "./aggregate.ts";

const vote = (
  persona: string,
  feedbackType: "good" | "bad",
  time: number,
  reason?: string,
): VoteRecord => ({
  id: `${persona}-${time}`,
  persona,
  feedbackType,
  time,
  ...(reason ? { reason } : {}),
});

describe("dashboard figures", () => {
  it("rates a persona against its baseline", () => {
    const figures = aggregate([
      vote("claude", "good", 1),
      vote("claude", "good", 2),
      vote("claude", "good", 3),
      vote("claude", "bad", 4, "Too long"),
    ]);
    const claude = figures.personas.find((p) => p.persona === "claude")!;
    expect(claude).toMatchObject({ approval: 75, trend: -25, stars: "★★★☆☆" });
    expect(trendText(claude.trend)).toBe("▼ -25% NERF");
    expect(figures.personas.find((p) => p.persona === "grok")).toMatchObject({
      total: 0,
      approval: 100,
      trend: 15,
    });
    expect(figures.top).toBe("claude");
    expect(figures.reasons.find((r) => r.reason === "Too long")).toEqual({
      reason: "Too long",
      count: 1,
      share: 100,
    });
  });

  it("rounds halves up and breaks ties by the dashboard order", () => {
    const figures = aggregate([
      ...[1, 2, 3, 4, 5].map((t) => vote("pro", "good", t)),
      ...[6, 7, 8].map((t) => vote("pro", "bad", t)),
      vote("grok", "good", 9),
      vote("flash", "good", 10),
    ]);
    expect(figures.personas.find((p) => p.persona === "pro")!.approval).toBe(
      63,
    );
    expect(figures.top).toBe("flash");
    expect(aggregate([]).approval).toBe(100);
    expect(aggregate([]).top).toBeNull();
  });

  it("counts and lists votes only, newest first by their parsed time", () => {
    const stored: [string, Record<string, unknown>][] = [
      ["form", { message: "hi", category: "bug", timestamp: { seconds: 9e9 } }],
      [
        "old",
        {
          persona: "pro",
          feedbackType: "good",
          timestamp: "2026-01-01T00:00:00Z",
        },
      ],
      [
        "new",
        {
          persona: "pro",
          feedbackType: "bad",
          timestamp: "2026-03-01T00:00:00Z",
        },
      ],
      [
        "mid",
        {
          persona: "llama",
          feedbackType: "good",
          timestamp: "2026-02-01T00:00:00.000Z",
        },
      ],
    ];
    const records = stored
      .map(([id, data]) => asVoteRecord(id, data))
      .filter((r) => r !== null);
    const figures = aggregate(records);
    expect(figures.total).toBe(3);
    expect(figures.recent.map((r) => r.id)).toEqual(["new", "mid", "old"]);
  });

  it("keeps the ten newest of many", () => {
    const many = Array.from({ length: 500 }, (_, i) =>
      vote("flash", "good", (i * 7919) % 500),
    );
    expect(aggregate(many).recent.map((r) => r.time)).toEqual([
      499, 498, 497, 496, 495, 494, 493, 492, 491, 490,
    ]);
  });
});
