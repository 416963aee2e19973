/**
 * TheSportsDB's records as the sports card reads them. Every text field is a
 * string (empty when the service gave none); the sport defaults to soccer; a
 * match's scores are numbers, or null when not played yet.
 */

export interface Team {
  readonly idTeam: string;
  readonly strTeam: string;
  readonly strTeamShort: string;
  readonly strAlternate: string;
  readonly intFormedYear: string;
  readonly strSport: string;
  readonly strLeague: string;
  readonly strStadium: string;
  readonly strStadiumLocation: string;
  readonly intStadiumCapacity: string;
  readonly strWebsite: string;
  readonly strDescriptionEN: string;
  readonly strTeamBadge: string;
  readonly strTeamLogo: string;
  readonly strTeamBanner: string;
  readonly strYoutube: string;
  readonly strTwitter: string;
  readonly strInstagram: string;
  readonly strFacebook: string;
  readonly strCountry: string;
}

export interface Player {
  readonly idPlayer: string;
  readonly strPlayer: string;
  readonly strTeam: string;
  readonly strSport: string;
  readonly strPosition: string;
  readonly strHeight: string;
  readonly strWeight: string;
  readonly strBirthLocation: string;
  readonly dateBorn: string;
  readonly strDescriptionEN: string;
  readonly strCutout: string;
  readonly strThumb: string;
  readonly strBanner: string;
  readonly strWage: string;
  readonly strNationality: string;
}

export interface League {
  readonly idLeague: string;
  readonly strLeague: string;
  readonly strSport: string;
  readonly strLeague2: string;
  readonly strAlternate: string;
  readonly intFormedYear: string;
  readonly strCurrentSeason: string;
  readonly strDescriptionEN: string;
  readonly strBadge: string;
  readonly strLogo: string;
  readonly strBanner: string;
  readonly strWebsite: string;
  readonly strCountry: string;
}

export interface Match {
  readonly idEvent: string;
  readonly strEvent: string;
  readonly strEventAlternate: string;
  readonly strLeague: string;
  readonly strHomeTeam: string;
  readonly strAwayTeam: string;
  readonly intHomeScore: number | null;
  readonly intAwayScore: number | null;
  readonly strStatus: string;
  readonly dateEvent: string;
  readonly strTime: string;
  readonly strVenue: string;
  readonly strThumb: string;
  readonly strVideo: string;
}

export type SportsResult =
  | { readonly type: "team"; readonly team: Team; readonly label: string }
  | { readonly type: "player"; readonly player: Player; readonly label: string }
  | { readonly type: "league"; readonly league: League; readonly label: string }
  | { readonly type: "match"; readonly match: Match; readonly label: string }
  | { readonly type: "not_found"; readonly label: string };

type Raw = Readonly<Record<string, unknown>>;

const text = (raw: Raw, field: string, fallback = ""): string => {
  const value = raw[field];
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return typeof value === "string" && value.trim() !== ""
    ? value.trim()
    : fallback;
};

function fields<K extends string>(
  raw: Raw,
  names: readonly K[],
  defaults: Partial<Record<K, string>> = {},
): Record<K, string> {
  const out = {} as Record<K, string>;
  for (const name of names) out[name] = text(raw, name, defaults[name]);
  return out;
}

const TEAM_FIELDS = [
  "idTeam",
  "strTeam",
  "strTeamShort",
  "strAlternate",
  "intFormedYear",
  "strSport",
  "strLeague",
  "strStadium",
  "strStadiumLocation",
  "intStadiumCapacity",
  "strWebsite",
  "strDescriptionEN",
  "strTeamBadge",
  "strTeamLogo",
  "strTeamBanner",
  "strYoutube",
  "strTwitter",
  "strInstagram",
  "strFacebook",
  "strCountry",
] as const;

const PLAYER_FIELDS = [
  "idPlayer",
  "strPlayer",
  "strTeam",
  "strSport",
  "strPosition",
  "strHeight",
  "strWeight",
  "strBirthLocation",
  "dateBorn",
  "strDescriptionEN",
  "strCutout",
  "strThumb",
  "strBanner",
  "strWage",
  "strNationality",
] as const;

const LEAGUE_FIELDS = [
  "idLeague",
  "strLeague",
  "strSport",
  "strLeague2",
  "strAlternate",
  "intFormedYear",
  "strCurrentSeason",
  "strDescriptionEN",
  "strBadge",
  "strLogo",
  "strBanner",
  "strWebsite",
  "strCountry",
] as const;

const MATCH_FIELDS = [
  "idEvent",
  "strEvent",
  "strEventAlternate",
  "strLeague",
  "strHomeTeam",
  "strAwayTeam",
  "strStatus",
  "dateEvent",
  "strTime",
  "strVenue",
  "strThumb",
  "strVideo",
] as const;

const SOCCER = { strSport: "Soccer" };

export const isRaw = (value: unknown): value is Raw =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export const teamFrom = (raw: Raw): Team => fields(raw, TEAM_FIELDS, SOCCER);
export const playerFrom = (raw: Raw): Player =>
  fields(raw, PLAYER_FIELDS, SOCCER);
export const leagueFrom = (raw: Raw): League =>
  fields(raw, LEAGUE_FIELDS, SOCCER);

function score(value: unknown): number | null {
  if (typeof value === "number" && Number.isFinite(value)) return value;
  if (typeof value !== "string" || value.trim() === "") return null;
  const parsed = Number(value);
  return Number.isFinite(parsed) ? parsed : null;
}

export const matchFrom = (raw: Raw): Match => ({
  ...fields(raw, MATCH_FIELDS, { strStatus: "Scheduled" }),
  intHomeScore: score(raw.intHomeScore),
  intAwayScore: score(raw.intAwayScore),
});
