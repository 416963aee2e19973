/**
 * Resolves a sports prompt to one team, player, league or match: fixtures
 * first when the prompt asks for one, then the built-in registries, then
 * TheSportsDB's searches with their acceptance thresholds. Every step adds a
 * line to the diagnostic trace, written to the console when nothing fits.
 */
import type { Attempt } from "../media/lookupMemo.ts";
import {
  hasWholeWordRaw,
  normaliseText,
  textSimilarity,
} from "../media/text.ts";
import {
  CURATED_LEAGUES,
  CURATED_MATCHES,
  CURATED_PLAYERS,
  CURATED_TEAMS,
  SPORTS_ALIASES,
} from "./sportsRegistry.ts";
import {
  leagueFrom,
  matchFrom,
  playerFrom,
  teamFrom,
  type SportsResult,
} from "./sportsRecords.ts";
import type { SportsFetch, SportsSearch } from "./sportsService.ts";

export const TEAM_THRESHOLD = 0.4;
export const PLAYER_THRESHOLD = 0.4;
export const LEAGUE_THRESHOLD = 0.35;

const LEADING_PHRASES = [
  "show me the",
  "show me",
  "tell me about",
  "tell me",
  "details on",
  "details for",
  "info on",
  "information on",
  "latest on",
  "show",
  "find",
  "latest",
  "about",
  "look up",
  "search",
];

/** The prompt without one pass of leading request phrases and trailing marks. */
export function cleanSportsPrompt(prompt: string): string {
  let text = prompt.trim();
  for (const phrase of LEADING_PHRASES)
    if (text.toLowerCase().startsWith(`${phrase} `))
      text = text.slice(phrase.length + 1);
  return text.replace(/[?!.\s]+$/, "");
}

/** The cleaned prompt, lower case, or what it stands for when it is an alias. */
export function expandSportsPrompt(prompt: string): string {
  const cleaned = cleanSportsPrompt(prompt).toLowerCase().trim();
  return SPORTS_ALIASES[cleaned] ?? cleaned;
}

const FIXTURE_WORDS = [
  "vs",
  "versus",
  "next match",
  "last match",
  "fixture",
  "fixtures",
  "schedule",
  "schedule of",
];

export const isFixturePrompt = (prompt: string): boolean => {
  const lower = prompt.toLowerCase();
  return FIXTURE_WORDS.some((word) => lower.includes(word));
};

// The card's own command words: the service finds no team called
// "sports chelsea", so its searches go without them.
const COMMAND_WORD = /^(?:sports?|scores?|fixture|match|standings)\s+/i;

export const serviceQuery = (expanded: string): string =>
  expanded.replace(COMMAND_WORD, "").trim();

const byLength = <T>(table: Readonly<Record<string, T>>) =>
  Object.entries(table).sort(([a], [b]) => b.length - a.length);

/** Whether N holds the name as whole words (equal included). */
const holds = (n: string, name: string) => {
  const wanted = normaliseText(name);
  return wanted !== "" && hasWholeWordRaw(n, wanted);
};
const equals = (n: string, name: string) =>
  name !== "" && n === normaliseText(name);

function best<T>(
  items: readonly T[],
  score: (item: T) => number,
): { item: T; score: number } | undefined {
  let found: { item: T; score: number } | undefined;
  for (const item of items) {
    const s = score(item);
    if (!found || s > found.score) found = { item, score: s };
  }
  return found;
}

export interface SportsLookupDeps {
  readonly search: SportsFetch;
  readonly attempt: Attempt;
  readonly log?: (lines: readonly string[]) => void;
}

export async function lookUpSports(
  prompt: string,
  deps: SportsLookupDeps,
): Promise<SportsResult> {
  const trace: string[] = [`[SPORTS PIPELINE] Original: ${prompt}`];
  const expanded = expandSportsPrompt(prompt);
  const n = normaliseText(expanded);
  const query = serviceQuery(expanded);
  trace.push(`[SPORTS PIPELINE] Expanded: ${expanded} (normalised: ${n})`);

  const ask = async (search: SportsSearch, value: string) => {
    trace.push(`[API Request] GET: ${search}.php ${value}`);
    const list = await deps.attempt(`${search}.php ${value}`, () =>
      deps.search(search, value),
    );
    if (list === undefined) trace.push(`[API Error] ${search}.php failed`);
    return list ?? [];
  };
  const firstEvent = async (search: SportsSearch, value: string) => {
    const [event] = await ask(search, value);
    return event ? matchFrom(event) : undefined;
  };

  if (isFixturePrompt(prompt)) {
    if (n !== "")
      for (const [key, curated] of byLength(CURATED_MATCHES)) {
        const k = normaliseText(key);
        if (!n.includes(k) && !k.includes(n)) continue;
        const match =
          curated.kind === "played"
            ? curated.match
            : await firstEvent("eventsnext", curated.teamId);
        if (match)
          return { type: "match", match, label: "Curated Match Match" };
        break;
      }
    if (query !== "") {
      const match = await firstEvent("searchevents", query);
      if (match)
        return { type: "match", match, label: "TheSportsDB Events Search" };
    }
    const rest = query
      .replace(
        /(?<![\p{L}\p{N}])(?:(?:next|last) match(?:es)?|fixtures?|schedules?(?: of)?)(?![\p{L}\p{N}])/giu,
        " ",
      )
      .replace(/\s+/g, " ")
      .trim();
    if (rest !== "") {
      const [team] = await ask("searchteams", rest);
      const id = team ? teamFrom(team).idTeam : "";
      if (id !== "") {
        const match = await firstEvent("eventsnext", id);
        if (match)
          return { type: "match", match, label: "TheSportsDB Next Match" };
      }
    }
  }

  if (n !== "") {
    for (const [key, team] of byLength(CURATED_TEAMS))
      if (
        [key, team.strTeam, team.strTeamShort, team.strAlternate].some((name) =>
          equals(n, name),
        ) ||
        holds(n, key) ||
        holds(n, team.strTeam)
      )
        return { type: "team", team, label: "Curated Team Registry" };
    for (const [key, player] of byLength(CURATED_PLAYERS))
      if (holds(n, key) || holds(n, player.strPlayer))
        return { type: "player", player, label: "Curated Player Registry" };
    for (const [key, league] of byLength(CURATED_LEAGUES))
      if (
        [key, league.strLeague, league.strLeague2].some((name) =>
          equals(n, name),
        ) ||
        holds(n, key) ||
        holds(n, league.strLeague)
      )
        return { type: "league", league, label: "Curated League Registry" };
  }

  if (query !== "") {
    // The best item of a search by its similarity, when it reaches the threshold.
    const accepted = async <T>(
      search: SportsSearch,
      read: (raw: Record<string, unknown>) => T,
      name: (item: T) => string,
      score: (item: T) => number,
      threshold: number,
      kind: string,
    ): Promise<T | undefined> => {
      const found = best((await ask(search, query)).map(read), score);
      if (!found) return undefined;
      trace.push(
        `[API Response] Best ${kind} Match: ${name(found.item)} with similarity score: ${found.score.toFixed(2)}`,
      );
      return found.score >= threshold ? found.item : undefined;
    };
    const similar = (text: string) => textSimilarity(query, text);

    const team = await accepted(
      "searchteams",
      teamFrom,
      (t) => t.strTeam,
      (t) => similar(t.strTeam) || similar(t.strTeamShort),
      TEAM_THRESHOLD,
      "Team",
    );
    if (team) return { type: "team", team, label: "TheSportsDB Team Match" };
    const player = await accepted(
      "searchplayers",
      playerFrom,
      (p) => p.strPlayer,
      (p) => similar(p.strPlayer),
      PLAYER_THRESHOLD,
      "Player",
    );
    if (player)
      return { type: "player", player, label: "TheSportsDB Player Match" };
    const league = await accepted(
      "searchleagues",
      leagueFrom,
      (l) => l.strLeague,
      (l) =>
        Math.max(
          similar(l.strLeague),
          similar(l.strLeague2),
          similar(l.strAlternate),
        ),
      LEAGUE_THRESHOLD,
      "League",
    );
    if (league)
      return { type: "league", league, label: "TheSportsDB League Match" };
    if (!isFixturePrompt(prompt)) {
      const match = await firstEvent("searchevents", query);
      if (match)
        return {
          type: "match",
          match,
          label: "TheSportsDB Events Search (Secondary)",
        };
    }
  }

  trace.push("[SPORTS PIPELINE] Nothing matched.");
  (deps.log ?? ((lines) => console.info(lines.join("\n"))))(trace);
  return { type: "not_found", label: "Sports Item Not Found" };
}
