/** The Sandbox source: a fixed sample of thirty vote records. */
import { BAD_REASONS } from "../voteStore.ts";
import { DASHBOARD_ORDER, type VoteRecord } from "./aggregate.ts";

const PROMPTS = [
  "Explain black holes to a child",
  "Write a haiku about rain",
  "What is 17 × 23?",
  "Plan a weekend in Lisbon",
  "Why is the sky blue?",
];

const START = Date.UTC(2026, 0, 5, 9, 0, 0);

export const SANDBOX_RECORDS: readonly VoteRecord[] = Array.from(
  { length: 30 },
  (_, i): VoteRecord => {
    const persona = DASHBOARD_ORDER[(i * 3) % DASHBOARD_ORDER.length]!;
    const bad = i % 4 === 1 || i % 7 === 3;
    return {
      id: `sandbox-${i}`,
      persona,
      feedbackType: bad ? "bad" : "good",
      ...(bad ? { reason: BAD_REASONS[i % BAD_REASONS.length]! } : {}),
      userPrompt: PROMPTS[i % PROMPTS.length]!,
      aiResponse: `A sample answer from ${persona} (#${i + 1}).`,
      time: START + i * 5_400_000,
    };
  },
);
