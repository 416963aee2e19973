/**
 * The fifteen badges in their three partitions. Names, descriptions and
 * hints are text-table entries (`badge_{id}_name`, `_desc`, `_hint`); the
 * award notice uses the notice name, which differs for two badges.
 */
import type { TextKey } from "../../foundation/i18n/translate.ts";
import {
  addLocalDays,
  localDateText,
} from "../../foundation/dates/localDate.ts";

export const PARTITIONS = ["overworld", "hell", "elite"] as const;
export type Partition = (typeof PARTITIONS)[number];

export interface Badge {
  readonly id: string;
  readonly partition: Partition;
  readonly icon: string;
  /** The English name in "Badge Achieved: {name}". */
  readonly noticeName: string;
}

export const BADGES: readonly Badge[] = [
  { id: "welcome", partition: "overworld", icon: "🪲", noticeName: "Welcome" },
  {
    id: "single_bot",
    partition: "overworld",
    icon: "🎯",
    noticeName: "Single Bot",
  },
  {
    id: "collector",
    partition: "overworld",
    icon: "💠",
    noticeName: "Collector",
  },
  {
    id: "weekly_hero",
    partition: "overworld",
    icon: "📅",
    noticeName: "Weekly Hero",
  },
  {
    id: "ruined_life",
    partition: "overworld",
    icon: "🧩",
    noticeName: "Life Ruiner",
  },
  {
    id: "where_am_i",
    partition: "hell",
    icon: "🌀",
    noticeName: "Where am I?",
  },
  { id: "loyalist", partition: "hell", icon: "🤝", noticeName: "Loyalist" },
  {
    id: "glitch_hunter",
    partition: "hell",
    icon: "👾",
    noticeName: "Glitch Hunter",
  },
  { id: "superstar", partition: "hell", icon: "🌟", noticeName: "Superstar" },
  {
    id: "killer_survivor",
    partition: "hell",
    icon: "🔪",
    noticeName: "Exorcist",
  },
  {
    id: "void_walker",
    partition: "hell",
    icon: "🕳️",
    noticeName: "Void Walker",
  },
  {
    id: "high_roller",
    partition: "hell",
    icon: "💎",
    noticeName: "High Roller",
  },
  {
    id: "beta_tester",
    partition: "elite",
    icon: "🧪",
    noticeName: "Beta Tester",
  },
  {
    id: "alpha_founder",
    partition: "elite",
    icon: "👑",
    noticeName: "Founder",
  },
  { id: "crowd", partition: "elite", icon: "🐜", noticeName: "It's a Crowd!" },
];

type BadgeId = (typeof BADGES)[number]["id"];

const BY_ID = new Map(BADGES.map((b) => [b.id, b]));

export const badgeOf = (id: string): Badge | undefined => BY_ID.get(id);

export const PARTITION_TEXT: Readonly<Record<Partition, TextKey>> = {
  overworld: "overworld_partition",
  hell: "hell_glitch_sector",
  elite: "elite_legacy_node",
};

/** The text-table keys of a badge (run-time keys, looked up as such). */
export const badgeTextKeys = (
  id: string,
): { name: string; desc: string; hint: string } => ({
  name: `badge_${id}_name`,
  desc: `badge_${id}_desc`,
  hint: `badge_${id}_hint`,
});

/** Ids written by earlier versions, and the ids they stand for. */
const LEGACY_IDS: Readonly<Record<string, string>> = {
  "Killer Survivor": "killer_survivor",
  "Alpha Founder": "alpha_founder",
};

/** The list with legacy ids read as today's, each id once, order kept. */
export function normalisedBadges(list: readonly string[]): string[] {
  const seen = new Set<string>();
  for (const id of list) seen.add(LEGACY_IDS[id] ?? id);
  return [...seen];
}

export function hasBadge(list: readonly string[], id: string): boolean {
  return normalisedBadges(list).includes(id);
}

/** Earned badges per partition, never more than the partition holds. */
export function partitionCounts(
  list: readonly string[],
): Record<Partition, { earned: number; total: number }> {
  const earned = new Set(normalisedBadges(list));
  const out = {} as Record<Partition, { earned: number; total: number }>;
  for (const partition of PARTITIONS) {
    const badges = BADGES.filter((b) => b.partition === partition);
    out[partition] = {
      earned: badges.filter((b) => earned.has(b.id)).length,
      total: badges.length,
    };
  }
  return out;
}

/**
 * The seven days ("YYYY-MM-DD") of the week, Sunday to Saturday, around
 * `now`: local days, as the visit log records them and the daily page
 * shows them.
 */
export function weekDates(now: Date): string[] {
  const sunday = addLocalDays(now, -now.getDay());
  return Array.from({ length: 7 }, (_, i) =>
    localDateText(addLocalDays(sunday, i)),
  );
}

/** Weekly Hero: every day of the current week is in the visit log. */
export function isWeekHero(visitLog: readonly string[], now: Date): boolean {
  const visited = new Set(visitLog);
  return weekDates(now).every((day) => visited.has(day));
}
