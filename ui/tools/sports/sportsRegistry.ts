/**
 * The sports card's built-in knowledge: short names people type, and the
 * teams, players, leagues and matches it knows without asking the service.
 * Figures are as published by the clubs and competitions (capacities are
 * the stadiums' listed seating); links are stored without a scheme, as
 * TheSportsDB stores them.
 */
import {
  leagueFrom,
  matchFrom,
  playerFrom,
  teamFrom,
  type League,
  type Match,
  type Player,
  type Team,
} from "./sportsRecords.ts";

/** Exact cleaned prompt → what it stands for. */
export const SPORTS_ALIASES: Readonly<Record<string, string>> = {
  "man utd": "manchester united",
  "man united": "manchester united",
  "man united fc": "manchester united",
  mufc: "manchester united",
  "man city": "manchester city",
  "manchester city fc": "manchester city",
  mancity: "manchester city",
  mcfc: "manchester city",
  epl: "premier league",
  barca: "barcelona",
  fcb: "barcelona",
  ipl: "indian premier league",
  "world cup": "fifa world cup",
  ind: "india",
  aus: "australia",
  eng: "england",
  csk: "chennai super kings",
  mi: "mumbai indians",
  rcb: "royal challengers bengaluru",
  gsw: "golden state warriors",
  lal: "los angeles lakers",
  celtics: "boston celtics",
  bcs: "boston celtics",
  ars: "arsenal",
  lfc: "liverpool",
  rmcf: "real madrid",
};

const indiaCricket = teamFrom({
  strTeam: "India",
  strTeamShort: "IND",
  strAlternate: "India National Cricket Team",
  intFormedYear: "1932",
  strSport: "Cricket",
  strLeague: "ICC International",
  strStadium: "Narendra Modi Stadium",
  strStadiumLocation: "Ahmedabad, Gujarat",
  intStadiumCapacity: "132000",
  strWebsite: "www.bcci.tv",
  strDescriptionEN:
    "India's men's cricket team, governed by the Board of Control for Cricket in India, played its first Test at Lord's in 1932 and has won the ICC Cricket World Cup in 1983 and 2011 and the T20 World Cup in 2007 and 2024.",
  strCountry: "India",
});

const australiaCricket = teamFrom({
  strTeam: "Australia",
  strTeamShort: "AUS",
  strAlternate: "Australia National Cricket Team",
  intFormedYear: "1877",
  strSport: "Cricket",
  strLeague: "ICC International",
  strStadium: "Melbourne Cricket Ground",
  strStadiumLocation: "Melbourne, Victoria",
  intStadiumCapacity: "100024",
  strWebsite: "www.cricket.com.au",
  strDescriptionEN:
    "Australia played in the first Test match, against England at the Melbourne Cricket Ground in 1877, and have won the men's ODI World Cup six times, most recently in 2023.",
  strCountry: "Australia",
});

/** Keys are tried longest first; several keys may name one team. */
export const CURATED_TEAMS: Readonly<Record<string, Team>> = {
  "australia cricket team": australiaCricket,
  australia: australiaCricket,
  "india cricket team": indiaCricket,
  india: indiaCricket,
  "chennai super kings": teamFrom({
    strTeam: "Chennai Super Kings",
    strTeamShort: "CSK",
    intFormedYear: "2008",
    strSport: "Cricket",
    strLeague: "Indian Premier League",
    strStadium: "M. A. Chidambaram Stadium",
    strStadiumLocation: "Chepauk, Chennai",
    intStadiumCapacity: "38000",
    strWebsite: "www.chennaisuperkings.com",
    strDescriptionEN:
      "One of the founding franchises of the Indian Premier League, Chennai Super Kings have won the title five times (2010, 2011, 2018, 2021 and 2023).",
    strCountry: "India",
  }),
  "mumbai indians": teamFrom({
    strTeam: "Mumbai Indians",
    strTeamShort: "MI",
    intFormedYear: "2008",
    strSport: "Cricket",
    strLeague: "Indian Premier League",
    strStadium: "Wankhede Stadium",
    strStadiumLocation: "Churchgate, Mumbai",
    intStadiumCapacity: "33108",
    strWebsite: "www.mumbaiindians.com",
    strDescriptionEN:
      "Mumbai Indians, a founding Indian Premier League franchise, have won the title five times (2013, 2015, 2017, 2019 and 2020).",
    strCountry: "India",
  }),
  "royal challengers bengaluru": teamFrom({
    strTeam: "Royal Challengers Bengaluru",
    strTeamShort: "RCB",
    strAlternate: "Royal Challengers Bangalore",
    intFormedYear: "2008",
    strSport: "Cricket",
    strLeague: "Indian Premier League",
    strStadium: "M. Chinnaswamy Stadium",
    strStadiumLocation: "Bengaluru, Karnataka",
    intStadiumCapacity: "32000",
    strWebsite: "www.royalchallengers.com",
    strDescriptionEN:
      "Royal Challengers Bengaluru, known as Royal Challengers Bangalore until 2024, are a founding Indian Premier League franchise and won their first title in 2025.",
    strCountry: "India",
  }),
  "manchester united": teamFrom({
    idTeam: "133612",
    strTeam: "Manchester United",
    strTeamShort: "MUN",
    strAlternate: "Man United",
    intFormedYear: "1878",
    strLeague: "English Premier League",
    strStadium: "Old Trafford",
    strStadiumLocation: "Manchester",
    intStadiumCapacity: "74310",
    strWebsite: "www.manutd.com",
    strYoutube: "www.youtube.com/manchesterunited",
    strDescriptionEN:
      "Founded as Newton Heath LYR in 1878, Manchester United have won 20 English league titles and three European Cups, and have played at Old Trafford since 1910.",
    strCountry: "England",
  }),
  "manchester city": teamFrom({
    idTeam: "133613",
    strTeam: "Manchester City",
    strTeamShort: "MCI",
    strAlternate: "Man City",
    intFormedYear: "1880",
    strLeague: "English Premier League",
    strStadium: "Etihad Stadium",
    strStadiumLocation: "Manchester",
    intStadiumCapacity: "53400",
    strWebsite: "www.mancity.com",
    strYoutube: "www.youtube.com/mancity",
    strDescriptionEN:
      "Founded as St. Mark's (West Gorton) in 1880, Manchester City won four Premier League titles in a row from 2021 to 2024 and their first Champions League in 2023.",
    strCountry: "England",
  }),
  arsenal: teamFrom({
    idTeam: "133604",
    strTeam: "Arsenal",
    strTeamShort: "ARS",
    strAlternate: "The Gunners",
    intFormedYear: "1886",
    strLeague: "English Premier League",
    strStadium: "Emirates Stadium",
    strStadiumLocation: "Holloway, London",
    intStadiumCapacity: "60704",
    strWebsite: "www.arsenal.com",
    strYoutube: "www.youtube.com/arsenal",
    strDescriptionEN:
      "Founded in Woolwich in 1886, Arsenal have won 13 English league titles and a record 14 FA Cups, and went through the 2003–04 league season unbeaten.",
    strCountry: "England",
  }),
  liverpool: teamFrom({
    idTeam: "133602",
    strTeam: "Liverpool",
    strTeamShort: "LIV",
    strAlternate: "The Reds",
    intFormedYear: "1892",
    strLeague: "English Premier League",
    strStadium: "Anfield",
    strStadiumLocation: "Liverpool",
    intStadiumCapacity: "61276",
    strWebsite: "www.liverpoolfc.com",
    strYoutube: "www.youtube.com/liverpoolfc",
    strDescriptionEN:
      "Founded in 1892, Liverpool have won 20 English league titles and six European Cups, and have played at Anfield since their first season.",
    strCountry: "England",
  }),
  barcelona: teamFrom({
    idTeam: "133739",
    strTeam: "Barcelona",
    strTeamShort: "BAR",
    strAlternate: "FC Barcelona",
    intFormedYear: "1899",
    strLeague: "Spanish La Liga",
    strStadium: "Spotify Camp Nou",
    strStadiumLocation: "Barcelona",
    intStadiumCapacity: "99354",
    strWebsite: "www.fcbarcelona.com",
    strYoutube: "www.youtube.com/fcbarcelona",
    strDescriptionEN:
      "Founded in 1899 by a group of Swiss, English and Catalan players led by Joan Gamper, FC Barcelona are member-owned and have won five European Cups.",
    strCountry: "Spain",
  }),
  "real madrid": teamFrom({
    idTeam: "133738",
    strTeam: "Real Madrid",
    strTeamShort: "RMA",
    strAlternate: "Real Madrid CF",
    intFormedYear: "1902",
    strLeague: "Spanish La Liga",
    strStadium: "Santiago Bernabéu",
    strStadiumLocation: "Madrid",
    intStadiumCapacity: "78297",
    strWebsite: "www.realmadrid.com",
    strYoutube: "www.youtube.com/realmadrid",
    strDescriptionEN:
      "Founded in 1902, Real Madrid hold the record of 15 European Cups and have played at the Santiago Bernabéu since 1947.",
    strCountry: "Spain",
  }),
  "golden state warriors": teamFrom({
    idTeam: "134865",
    strTeam: "Golden State Warriors",
    strTeamShort: "GSW",
    strAlternate: "Warriors",
    intFormedYear: "1946",
    strSport: "Basketball",
    strLeague: "NBA",
    strStadium: "Chase Center",
    strStadiumLocation: "San Francisco, California",
    intStadiumCapacity: "18064",
    strWebsite: "www.nba.com/warriors",
    strDescriptionEN:
      "Founded in Philadelphia in 1946 and in the Bay Area since 1962, the Warriors have won seven championships, four of them between 2015 and 2022.",
    strCountry: "USA",
  }),
  "los angeles lakers": teamFrom({
    idTeam: "134867",
    strTeam: "Los Angeles Lakers",
    strTeamShort: "LAL",
    strAlternate: "Lakers",
    intFormedYear: "1947",
    strSport: "Basketball",
    strLeague: "NBA",
    strStadium: "Crypto.com Arena",
    strStadiumLocation: "Los Angeles, California",
    intStadiumCapacity: "18997",
    strWebsite: "www.nba.com/lakers",
    strDescriptionEN:
      "Founded as the Minneapolis Lakers and in Los Angeles since 1960, the Lakers have won 17 NBA championships.",
    strCountry: "USA",
  }),
  "boston celtics": teamFrom({
    idTeam: "134860",
    strTeam: "Boston Celtics",
    strTeamShort: "BOS",
    strAlternate: "Celtics",
    intFormedYear: "1946",
    strSport: "Basketball",
    strLeague: "NBA",
    strStadium: "TD Garden",
    strStadiumLocation: "Boston, Massachusetts",
    intStadiumCapacity: "19156",
    strWebsite: "www.nba.com/celtics",
    strDescriptionEN:
      "A founding member of the Basketball Association of America in 1946, the Celtics have won a record 18 NBA championships, the latest in 2024.",
    strCountry: "USA",
  }),
};

export const CURATED_PLAYERS: Readonly<Record<string, Player>> = {
  "virat kohli": playerFrom({
    strPlayer: "Virat Kohli",
    strTeam: "Royal Challengers Bengaluru",
    strSport: "Cricket",
    strPosition: "Batsman",
    strHeight: "1.75 m",
    strBirthLocation: "Delhi, India",
    dateBorn: "1988-11-05",
    strDescriptionEN:
      "Virat Kohli captained India's under-19 side to the 2008 World Cup, has scored more than 80 international centuries and was part of India's 2011 World Cup and 2024 T20 World Cup wins.",
    strNationality: "India",
  }),
  "lionel messi": playerFrom({
    strPlayer: "Lionel Messi",
    strTeam: "Inter Miami",
    strPosition: "Forward",
    strHeight: "1.70 m",
    strWeight: "72 kg",
    strBirthLocation: "Rosario, Argentina",
    dateBorn: "1987-06-24",
    strDescriptionEN:
      "Lionel Messi came through Barcelona's academy, won the Ballon d'Or a record eight times and captained Argentina to the 2022 FIFA World Cup.",
    strNationality: "Argentina",
  }),
};

const ipl = leagueFrom({
  idLeague: "4460",
  strLeague: "Indian Premier League",
  strSport: "Cricket",
  strLeague2: "IPL",
  intFormedYear: "2008",
  strCurrentSeason: "2026",
  strDescriptionEN:
    "The Indian Premier League is a men's Twenty20 cricket league of ten city franchises, founded by the Board of Control for Cricket in India in 2008 and played each spring.",
  strWebsite: "www.iplt20.com",
  strCountry: "India",
});

export const CURATED_LEAGUES: Readonly<Record<string, League>> = {
  "premier league": leagueFrom({
    idLeague: "4328",
    strLeague: "English Premier League",
    strLeague2: "Premier League",
    strAlternate: "EPL",
    intFormedYear: "1992",
    strCurrentSeason: "2026-2027",
    strDescriptionEN:
      "The Premier League is the top division of English football: twenty clubs, 38 matches each from August to May, with promotion and relegation to the EFL Championship.",
    strWebsite: "www.premierleague.com",
    strCountry: "England",
  }),
  ipl,
  "indian premier league": ipl,
  "fifa world cup": leagueFrom({
    idLeague: "4429",
    strLeague: "FIFA World Cup",
    strLeague2: "World Cup",
    intFormedYear: "1930",
    strCurrentSeason: "2026",
    strDescriptionEN:
      "The FIFA World Cup, first played in Uruguay in 1930, is held every four years; the 2026 tournament in Canada, Mexico and the United States is the first with 48 teams.",
    strWebsite: "www.fifa.com",
    strCountry: "Worldwide",
  }),
  nba: leagueFrom({
    idLeague: "4387",
    strLeague: "NBA",
    strSport: "Basketball",
    strLeague2: "National Basketball Association",
    intFormedYear: "1946",
    strCurrentSeason: "2026-2027",
    strDescriptionEN:
      "The National Basketball Association, founded as the Basketball Association of America in 1946, has 30 teams in the United States and Canada.",
    strWebsite: "www.nba.com",
    strCountry: "USA",
  }),
};

/**
 * A curated match is either a game that was played, or a team whose next
 * fixture the service is asked for: a stored "next match" would be out of
 * date the day after it was written.
 */
export type CuratedMatch =
  | { readonly kind: "played"; readonly match: Match }
  | { readonly kind: "next"; readonly teamId: string };

export const CURATED_MATCHES: Readonly<Record<string, CuratedMatch>> = {
  "arsenal next match": { kind: "next", teamId: "133604" },
  "india vs australia": {
    kind: "played",
    match: matchFrom({
      strEvent: "India vs Australia",
      strEventAlternate: "ICC Men's Cricket World Cup 2023 Final",
      strLeague: "ICC Cricket World Cup",
      strHomeTeam: "India",
      strAwayTeam: "Australia",
      intHomeScore: "240",
      intAwayScore: "241",
      strStatus: "Match Finished",
      dateEvent: "2023-11-19",
      strTime: "08:30:00",
      strVenue: "Narendra Modi Stadium, Ahmedabad",
    }),
  },
};
