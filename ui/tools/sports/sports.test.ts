import { describe, expect, test } from "vitest";
import type { Attempt } from "../media/lookupMemo.ts";
import {
  cleanSportsPrompt,
  expandSportsPrompt,
  isFixturePrompt,
  lookUpSports,
} from "./sportsLookup.ts";
import {
  createSportsFetch,
  createSportsRoute,
  sportsAddress,
} from "./sportsService.ts";

describe("cleaning and expansion", () => {
  test.each([
    ["show me the latest on arsenal?!", "arsenal"],
    ["tell me about real madrid.", "real madrid"],
    ["sports score real madrid", "sports score real madrid"],
    ["about   ", "about"],
  ])("clean %j → %j", (prompt, cleaned) => {
    expect(cleanSportsPrompt(prompt)).toBe(cleaned);
  });

  test.each([
    // The alias table needs the whole cleaned text.
    ["mufc", "manchester united"],
    ["sports mufc", "sports mufc"],
    ["Show me EPL", "premier league"],
    ["Barca!", "barcelona"],
  ])("expand %j → %j", (prompt, expanded) => {
    expect(expandSportsPrompt(prompt)).toBe(expanded);
  });

  test.each([
    ["match arsenal vs chelsea", true],
    ["arsenal next match", true],
    ["Liverpool FIXTURES", true],
    ["sports arsenal", false],
  ])("fixture prompt %j → %s", (prompt, expected) => {
    expect(isFixturePrompt(prompt)).toBe(expected);
  });
});

// TheSportsDB as it answers: lists under their names, null for none.
type Answer = Record<string, unknown> | string | number;
function sportsDb(answer: (file: string, value: string) => Answer) {
  const asked: string[] = [];
  const fetcher = async (url: string) => {
    const u = new URL(url);
    const file = u.pathname.split("/").pop()!.replace(".php", "");
    const value = [...u.searchParams.values()][0] ?? "";
    asked.push(`${file} ${value}`);
    const body = answer(file, value);
    if (typeof body === "number") return new Response("{}", { status: body });
    return new Response(typeof body === "string" ? body : JSON.stringify(body));
  };
  return {
    search: createSportsFetch(fetcher, "https://sportsdb.test/api/v1/json/3"),
    asked,
  };
}

const quietAttempt: Attempt = async (_what, call) => {
  try {
    return await call();
  } catch {
    return undefined;
  }
};

async function resolve(
  prompt: string,
  answer: (file: string, value: string) => Answer,
) {
  const db = sportsDb(answer);
  const result = await lookUpSports(prompt, {
    search: db.search,
    attempt: quietAttempt,
    log: () => undefined,
  });
  return { result, asked: db.asked };
}

const nothing = (file: string): Answer =>
  ({
    searchteams: { teams: null },
    searchplayers: { player: null },
    searchleagues: { leagues: null },
    searchevents: { event: null },
    eventsnext: { events: null },
  })[file] ?? 404;

const words = (n: number) =>
  Array.from({ length: n }, (_, i) => `w${i}`).join(" ");
// n words of the query behind one it lacks: neither text holds the other.
const sharing = (n: number) => `x ${words(n)}`;

describe("the sports look-up", () => {
  test("the address holds the key and the encoded value", () => {
    expect(
      sportsAddress(
        "searchteams",
        "real madrid",
        "https://x.test/api/v1/json/3/",
      ),
    ).toBe("https://x.test/api/v1/json/3/searchteams.php?t=real%20madrid");
  });

  test.each([
    [
      "sports score real madrid",
      "team",
      "Real Madrid",
      "Curated Team Registry",
    ],
    ["sports arsenal", "team", "Arsenal", "Curated Team Registry"],
    ["mufc", "team", "Manchester United", "Curated Team Registry"],
    [
      "sports ipl",
      "league",
      "Indian Premier League",
      "Curated League Registry",
    ],
    ["sports virat kohli", "player", "Virat Kohli", "Curated Player Registry"],
    [
      "sports india vs australia",
      "match",
      "India vs Australia",
      "Curated Match Match",
    ],
    // A whole word only: "indiana" is no "india".
    ["sports indiana pacers", "not_found", "", "Sports Item Not Found"],
  ])("%j → %s %j (%s)", async (prompt, type, name, label) => {
    const { result } = await resolve(prompt, nothing);
    expect(result.type).toBe(type);
    expect(result.label).toBe(label);
    const shown =
      result.type === "team"
        ? result.team.strTeam
        : result.type === "player"
          ? result.player.strPlayer
          : result.type === "league"
            ? result.league.strLeague
            : result.type === "match"
              ? result.match.strEvent
              : "";
    expect(shown).toBe(name);
  });

  test("a fixture prompt asks the event search first, without the command word", async () => {
    const { result, asked } = await resolve(
      "sports arsenal vs chelsea",
      (file, value) =>
        file === "searchevents" && value === "arsenal vs chelsea"
          ? {
              event: [
                {
                  idEvent: "1",
                  strEvent: "Arsenal vs Chelsea",
                  intHomeScore: "2",
                  intAwayScore: "",
                },
              ],
            }
          : nothing(file),
    );
    expect(asked).toEqual(["searchevents arsenal vs chelsea"]);
    expect(result).toMatchObject({
      type: "match",
      label: "TheSportsDB Events Search",
      match: {
        strEvent: "Arsenal vs Chelsea",
        intHomeScore: 2,
        intAwayScore: null,
        strStatus: "Scheduled",
      },
    });
  });

  test("arsenal next match asks for the curated team's next fixture", async () => {
    const { result, asked } = await resolve(
      "arsenal next match",
      (file, value) =>
        file === "eventsnext" && value === "133604"
          ? {
              events: [
                { strEvent: "Arsenal vs Everton", strHomeTeam: "Arsenal" },
              ],
            }
          : nothing(file),
    );
    expect(asked[0]).toBe("eventsnext 133604");
    expect(result.label).toBe("Curated Match Match");
  });

  test("with no event, a fixture prompt finds the team's next match", async () => {
    const { result, asked } = await resolve(
      "chelsea fixtures",
      (file, value) => {
        if (file === "searchteams")
          return { teams: [{ idTeam: "133610", strTeam: "Chelsea" }] };
        if (file === "eventsnext" && value === "133610")
          return { events: [{ strEvent: "Chelsea vs Fulham" }] };
        return nothing(file);
      },
    );
    expect(asked).toEqual([
      "searchevents chelsea fixtures",
      "searchteams chelsea",
      "eventsnext 133610",
    ]);
    expect(result.label).toBe("TheSportsDB Next Match");
  });

  test("thresholds: a team at 0.39 is rejected, at 0.40 accepted; a league at 0.35 accepted", async () => {
    const query = words(100);
    const teamAt = (n: number) => (file: string) =>
      file === "searchteams"
        ? { teams: [{ strTeam: sharing(n) }] }
        : nothing(file);
    expect((await resolve(query, teamAt(39))).result.type).toBe("not_found");
    expect((await resolve(query, teamAt(40))).result).toMatchObject({
      type: "team",
      label: "TheSportsDB Team Match",
    });
    const leagueQuery = words(20);
    const { result } = await resolve(leagueQuery, (file) =>
      file === "searchleagues"
        ? { leagues: [{ strLeague: "Other", strAlternate: sharing(7) }] }
        : nothing(file),
    );
    expect(result).toMatchObject({
      type: "league",
      label: "TheSportsDB League Match",
    });
    const below = await resolve(leagueQuery, (file) =>
      file === "searchleagues"
        ? { leagues: [{ strLeague: sharing(6) }] }
        : nothing(file),
    );
    expect(below.result.type).toBe("not_found");
  });

  test("ties keep the earlier item; a short name counts when the full name shares nothing", async () => {
    const { result } = await resolve("sports chelsea", (file) =>
      file === "searchteams"
        ? {
            teams: [
              { strTeam: "Chelsea", strTeamShort: "CHE", idTeam: "1" },
              { strTeam: "Chelsea", idTeam: "2" },
            ],
          }
        : nothing(file),
    );
    expect(result.type === "team" && result.team.idTeam).toBe("1");
    const short = await resolve("sports psg", (file) =>
      file === "searchteams"
        ? { teams: [{ strTeam: "Paris Saint-Germain", strTeamShort: "PSG" }] }
        : nothing(file),
    );
    expect(short.result.type).toBe("team");
  });

  test.each([
    ["a 500", () => 500],
    ["invalid JSON", () => "<html>oops</html>"],
    [
      "a list that is not one",
      (file: string) =>
        ({ teams: "none", player: 1, leagues: {}, event: "x" })[file] ?? 404,
    ],
  ])(
    "every failure is no result, ending in not found: %s",
    async (_label, answer) => {
      const { result, asked } = await resolve(
        "sports chelsea",
        answer as (f: string) => Answer,
      );
      expect(result.type).toBe("not_found");
      // Each search was still tried in turn.
      expect(asked.map((a) => a.split(" ")[0])).toEqual([
        "searchteams",
        "searchplayers",
        "searchleagues",
        "searchevents",
      ]);
    },
  );
});

describe("the page's way to TheSportsDB", () => {
  // The API service as it answers: whether it holds a private key, and the
  // relayed search (TheSportsDB's own answer) or its failure.
  function service(relay: boolean | number) {
    const asked: string[] = [];
    const send = async (path: string) => {
      asked.push(path);
      if (path === "/api/config/sports")
        return typeof relay === "number"
          ? new Response("{}", { status: relay })
          : Response.json({ relay });
      return Response.json({
        teams: [{ idTeam: "133604", strTeam: "Arsenal" }],
      });
    };
    return { send, asked };
  }
  const direct = () => sportsDb(() => ({ teams: null }));

  test.each([
    [
      true,
      ["/api/config/sports", "/api/sportsdb?search=searchteams&t=Arsenal+FC"],
      0,
    ],
    [false, ["/api/config/sports"], 1],
    [503, ["/api/config/sports"], 1],
  ])(
    "service holding a key: %s → it asks %j, the page itself %d time(s)",
    async (relay, servicePaths, directCount) => {
      const api = service(relay);
      const page = direct();
      const search = createSportsRoute(api.send, page.search);
      const teams = await search("searchteams", "Arsenal FC");
      expect(api.asked).toEqual(servicePaths);
      expect(page.asked).toHaveLength(directCount);
      expect(teams).toEqual(
        relay === true ? [{ idTeam: "133604", strTeam: "Arsenal" }] : [],
      );
    },
  );

  test("the answer is learnt once; a service that could not say is asked again", async () => {
    const api = service(true);
    const search = createSportsRoute(api.send, direct().search);
    await search("searchteams", "a");
    await search("searchplayers", "b");
    expect(api.asked.filter((p) => p === "/api/config/sports")).toHaveLength(1);

    const down = service(502);
    const again = createSportsRoute(down.send, direct().search);
    await again("searchteams", "a");
    await again("searchteams", "b");
    expect(down.asked.filter((p) => p === "/api/config/sports")).toHaveLength(
      2,
    );
    // The public key stays in the page's own address.
    expect(sportsAddress("searchteams", "a")).toMatch(/\/api\/v1\/json\/3\//);
  });
});
