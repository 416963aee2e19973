/**
 * The day's digest: a word, a fact and a quotation chosen by the date, the
 * day's celebrations, the next ones, and the current week with its visits.
 * Days are the device's local days, as in the visit log.
 */
import { localDateText } from "../foundation/dates/localDate.ts";
import { FACTS, type DailyFact } from "./content/facts.ts";
import { FESTIVALS, type Festival } from "./content/festivals.ts";
import { QUOTES, type DailyQuote } from "./content/quotes.ts";
import { WORDS, type DailyWord } from "./content/words.ts";
import { addDays, shortWeekday, weekdayOf } from "./days.ts";

export interface WeekDay {
  /** "YYYY-MM-DD" */
  readonly date: string;
  readonly label: string;
  readonly events: readonly Festival[];
  readonly visited: boolean;
}

export interface UpcomingFestival {
  readonly name: string;
  /** "M/D" */
  readonly date: string;
}

export interface DailyDigest {
  readonly today: string;
  readonly word: DailyWord;
  readonly quote: DailyQuote;
  readonly fact: DailyFact;
  readonly festivals: readonly Festival[];
  readonly upcomingFestivals: readonly UpcomingFestival[];
  readonly weekInfo: readonly WeekDay[];
  readonly isWeekHero: boolean;
}

/** "M-D" of a day text. */
export function festivalKey(day: string): string {
  return `${Number(day.slice(5, 7))}-${Number(day.slice(8, 10))}`;
}

const festivalsOn = (day: string): readonly Festival[] =>
  FESTIVALS[festivalKey(day)] ?? [];

const monthDay = (key: string): [number, number] => {
  const [m, d] = key.split("-").map(Number);
  return [m!, d!];
};

const SORTED_KEYS = Object.keys(FESTIVALS).sort((a, b) => {
  const [am, ad] = monthDay(a);
  const [bm, bd] = monthDay(b);
  return am - bm || ad - bd;
});

/** The next three festival days strictly after today, or the year's first three. */
export function upcomingFestivals(today: string): UpcomingFestival[] {
  const [month, day] = monthDay(festivalKey(today));
  const later = SORTED_KEYS.filter((key) => {
    const [m, d] = monthDay(key);
    return m > month || (m === month && d > day);
  });
  return (later.length > 0 ? later : SORTED_KEYS).slice(0, 3).map((key) => ({
    name: FESTIVALS[key]![0]!.name,
    date: key.replace("-", "/"),
  }));
}

/** The seven days, Sunday to Saturday, of the week holding `day`. */
export function weekOf(day: string): string[] {
  const sunday = addDays(day, -weekdayOf(day));
  return Array.from({ length: 7 }, (_, i) => addDays(sunday, i));
}

export function dailyDigest(
  visitLog: readonly string[],
  now: Date = new Date(),
  locale?: string,
): DailyDigest {
  const today = localDateText(now);
  const d =
    (now.getFullYear() % 100) + (now.getMonth() + 1) * 31 + now.getDate();
  const visited = new Set(visitLog);
  const weekInfo = weekOf(today).map((date) => ({
    date,
    label: shortWeekday(date, locale),
    events: festivalsOn(date),
    visited: visited.has(date),
  }));
  return {
    today,
    word: WORDS[d % WORDS.length]!,
    quote: QUOTES[d % QUOTES.length]!,
    fact: FACTS[d % FACTS.length]!,
    festivals: festivalsOn(today),
    upcomingFestivals: upcomingFestivals(today),
    weekInfo,
    isWeekHero: weekInfo.every((day) => day.visited),
  };
}
