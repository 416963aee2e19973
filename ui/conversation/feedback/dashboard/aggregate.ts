/**
 * The developer dashboard's figures over the `feedback` collection. Only
 * vote records count: form messages share the collection but carry no
 * `feedbackType` and a server time stamp instead of ISO text, and would
 * otherwise skew the counts and the "newest" list. One pass over the records.
 */
import { fill, translate } from "../../../foundation/i18n/translate.ts";
import { BAD_REASONS } from "../voteStore.ts";

export const DASHBOARD_ORDER = [
  "flash",
  "pro",
  "thinking",
  "random",
  "chatgpt",
  "copilot",
  "deepseek",
  "claude",
  "llama",
  "grok",
] as const;
export type DashboardPersona = (typeof DASHBOARD_ORDER)[number];

const BASELINES: Readonly<Record<string, number>> = {
  flash: 80,
  pro: 85,
  thinking: 62,
  random: 44,
  chatgpt: 85,
  copilot: 85,
  deepseek: 90,
  claude: 100,
  llama: 85,
};
const baselineOf = (persona: string) => BASELINES[persona] ?? 85;

export interface VoteRecord {
  readonly id: string;
  readonly persona: string;
  readonly feedbackType: "good" | "bad";
  readonly reason?: string;
  readonly userPrompt?: string | null;
  readonly aiResponse?: string;
  /** Milliseconds since the epoch, parsed from the record's time. */
  readonly time: number;
}

/** Halves round up: 62.5 → 63. */
export const approvalOf = (good: number, total: number) =>
  total === 0 ? 100 : Math.floor((good * 100) / total + 0.5);

export function starsFor(approval: number): string {
  if (approval >= 95) return "★★★★★";
  if (approval >= 80) return "★★★★☆";
  if (approval >= 60) return "★★★☆☆";
  if (approval >= 40) return "★★☆☆☆";
  return "★☆☆☆☆";
}

export function trendText(trend: number, language = "en"): string {
  const key =
    trend > 0
      ? "dashboard_trend_buff"
      : trend < 0
        ? "dashboard_trend_nerf"
        : "dashboard_trend_stable";
  return fill(translate(key, language), { trend });
}

function timeOf(value: unknown): number {
  if (typeof value === "string") return Date.parse(value);
  if (typeof value === "object" && value !== null) {
    const stamp = value as { seconds?: unknown; toMillis?: () => number };
    if (typeof stamp.toMillis === "function") return stamp.toMillis();
    if (typeof stamp.seconds === "number") return stamp.seconds * 1000;
  }
  return Number.NaN;
}

/** A vote record from a stored document, or null for anything else. */
export function asVoteRecord(
  id: string,
  data: Record<string, unknown>,
): VoteRecord | null {
  const type = data["feedbackType"];
  if (type !== "good" && type !== "bad") return null;
  const time = timeOf(data["timestamp"]);
  return {
    id,
    persona: typeof data["persona"] === "string" ? data["persona"] : "unknown",
    feedbackType: type,
    ...(typeof data["reason"] === "string" ? { reason: data["reason"] } : {}),
    ...(typeof data["userPrompt"] === "string"
      ? { userPrompt: data["userPrompt"] }
      : {}),
    ...(typeof data["aiResponse"] === "string"
      ? { aiResponse: data["aiResponse"] }
      : {}),
    time: Number.isNaN(time) ? 0 : time,
  };
}

export interface PersonaFigures {
  readonly persona: DashboardPersona;
  readonly good: number;
  readonly bad: number;
  readonly total: number;
  readonly approval: number;
  readonly trend: number;
  readonly stars: string;
}

export interface DashboardFigures {
  readonly good: number;
  readonly bad: number;
  readonly total: number;
  readonly approval: number;
  /** The persona key of the best approval, or null when none has records. */
  readonly top: DashboardPersona | null;
  readonly personas: readonly PersonaFigures[];
  readonly reasons: readonly { reason: string; count: number; share: number }[];
  readonly recent: readonly VoteRecord[];
}

export function aggregate(records: readonly VoteRecord[]): DashboardFigures {
  const counts = new Map<string, { good: number; bad: number }>();
  const reasonCounts = new Map<string, number>();
  let good = 0;
  let bad = 0;
  let reasoned = 0;
  // The ten newest, kept sorted while walking (no sort of the whole list).
  const recent: VoteRecord[] = [];
  for (const record of records) {
    const tally = counts.get(record.persona) ?? { good: 0, bad: 0 };
    if (record.feedbackType === "good") {
      good += 1;
      tally.good += 1;
    } else {
      bad += 1;
      tally.bad += 1;
      if (
        record.reason &&
        (BAD_REASONS as readonly string[]).includes(record.reason)
      ) {
        reasoned += 1;
        reasonCounts.set(
          record.reason,
          (reasonCounts.get(record.reason) ?? 0) + 1,
        );
      }
    }
    counts.set(record.persona, tally);
    if (recent.length < 10 || record.time > recent[recent.length - 1]!.time) {
      let at = recent.findIndex((r) => record.time > r.time);
      if (at < 0) at = recent.length;
      recent.splice(at, 0, record);
      if (recent.length > 10) recent.pop();
    }
  }
  const personas = DASHBOARD_ORDER.map((persona): PersonaFigures => {
    const tally = counts.get(persona) ?? { good: 0, bad: 0 };
    const total = tally.good + tally.bad;
    const approval = approvalOf(tally.good, total);
    return {
      persona,
      ...tally,
      total,
      approval,
      trend: approval - baselineOf(persona),
      stars: starsFor(approval),
    };
  });
  let top: PersonaFigures | null = null;
  for (const figures of personas)
    if (figures.total > 0 && (!top || figures.approval > top.approval))
      top = figures;
  return {
    good,
    bad,
    total: good + bad,
    approval: approvalOf(good, good + bad),
    top: top?.persona ?? null,
    personas,
    reasons: BAD_REASONS.map((reason) => {
      const count = reasonCounts.get(reason) ?? 0;
      return {
        reason,
        count,
        share: reasoned === 0 ? 0 : approvalOf(count, reasoned),
      };
    }),
    recent,
  };
}
