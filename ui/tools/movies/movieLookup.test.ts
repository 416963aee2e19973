import { describe, expect, test } from "vitest";
import { createLookupMemo, type Attempt } from "../media/lookupMemo.ts";
import { FRANCHISES, GENRES, PEOPLE, POPULAR_PICKS } from "./filmLists.ts";
import { FILMS } from "./filmRegistry.ts";
import { lookUpMovie } from "./movieLookup.ts";
import {
  ACTOR_KEYS,
  DIRECTOR_KEYS,
  FILM_ABBREVIATIONS,
  FILM_KEYS,
  FRANCHISE_KEYS,
  GENRE_KEYS,
} from "./movieKeys.ts";
import type { OmdbQuestion, Raw } from "./movieServices.ts";
import { lookUpRegistry } from "./registryLookup.ts";
import { scoreHit, titleStrategies } from "./titleStrategies.ts";

describe("the registry and the intent test's keys agree", () => {
  test("every key names a record, and every record has a key", () => {
    expect(Object.keys(FILMS).sort()).toEqual([...FILM_KEYS].sort());
    expect(Object.keys(FRANCHISES).sort()).toEqual([...FRANCHISE_KEYS].sort());
    expect(Object.keys(GENRES).sort()).toEqual([...GENRE_KEYS].sort());
    expect(Object.keys(PEOPLE).sort()).toEqual(
      [...DIRECTOR_KEYS, ...ACTOR_KEYS].sort(),
    );
    for (const key of DIRECTOR_KEYS) expect(PEOPLE[key].type).toBe("director");
    for (const key of ACTOR_KEYS) expect(PEOPLE[key].type).toBe("actor");
    for (const expansion of Object.values(FILM_ABBREVIATIONS))
      expect(expansion in FILMS || expansion in FRANCHISES).toBe(true);
    expect(FILM_KEYS).toHaveLength(41);
    expect(POPULAR_PICKS).toHaveLength(6);
  });

  test("every film record is complete and its key is its normalised title", () => {
    for (const [key, film] of Object.entries(FILMS)) {
      expect(
        film
          .title!.toLowerCase()
          .replace(/'/g, "")
          .replace(/[^a-z0-9]+/g, " ")
          .trim(),
      ).toBe(key);
      expect(film.rating).toMatch(/^\d\.\d\/10$/);
      expect(film.imdbUrl).toMatch(
        /^https:\/\/www\.imdb\.com\/title\/tt\d{7,8}\/$/,
      );
      expect(film.cast!.length).toBeGreaterThan(0);
    }
  });
});

describe("the local registry", () => {
  test.each([
    ["movie inception", "film", "Inception"],
    ["movie nolan", "person", "Christopher Nolan"],
    ["steven spielberg films", "person", "Steven Spielberg"],
    ["movie srk", "person", "Shah Rukh Khan"],
    ["movie mcu", "franchise", "Marvel Cinematic Universe"],
    ["lotr marathon", "franchise", "The Lord of the Rings"],
    ["dune 2 trailer", "film", "Dune: Part Two"],
    ["movie star wars", "film", "Star Wars"],
    ["movie sci-fi", "genre", "Sci-Fi"],
    // "the dark knight" must occur whole.
    ["movie dark knight", "popular", "Popular Movies"],
  ])("%j → %s %s", (prompt, kind, name) => {
    const answer = lookUpRegistry(prompt);
    expect(answer.kind).toBe(kind);
    const shown =
      answer.kind === "film"
        ? answer.film.title
        : answer.kind === "person"
          ? answer.person.name
          : answer.kind === "franchise"
            ? answer.franchise.name
            : answer.kind === "genre"
              ? answer.genre.name
              : answer.label;
    expect(shown).toBe(name);
  });
});

describe("title strategies and hit scores", () => {
  test("each distinct query is tried once, in order", () => {
    expect(titleStrategies("Mission: Impossible - Fallout")).toEqual([
      { name: "Exact Title", query: "Mission: Impossible - Fallout" },
      { name: "Normalized Title", query: "mission impossible fallout" },
      { name: "Punctuation Removed", query: "Mission Impossible Fallout" },
      { name: "Subtitle Removed (Colon)", query: "Mission" },
      { name: "Subtitle Removed (Hyphen)", query: "Mission: Impossible" },
    ]);
    expect(titleStrategies("inception")).toEqual([
      { name: "Exact Title", query: "inception" },
    ]);
  });

  test.each([
    ["the matrix", { Title: "The Matrix", Type: "movie" }, 155],
    ["matrix", { Title: "The Matrix Reloaded", Type: "movie" }, 70 + 13 + 15],
    ["dune 2021", { Title: "Dune", Year: "2021", Type: "movie" }, 170],
    ["dune 2021", { Title: "Dune", Year: "1984", Type: "movie" }, 120],
    ["friends", { Title: "Friends", Type: "series" }, 115],
    // A game loses 35 points and falls below the usable 35; the same hit as a film stays usable.
    ["batman arkham", { Title: "Arkham Origins: Batman", Type: "game" }, -8],
    ["batman arkham", { Title: "Arkham Origins: Batman", Type: "movie" }, 42],
    ["anything", { Title: "", Type: "movie" }, 0],
  ])("%j against %j → %d", (query, hit, score) => {
    expect(scoreHit(query, hit)).toBe(score);
  });
});

// OMDb as /api/omdb relays it, and iTunes Search, answering from small tables.
const OMDB_FILMS: Record<string, Raw> = {
  tt0133093: {
    Title: "The Matrix",
    Year: "1999",
    Rated: "R",
    Runtime: "136 min",
    Genre: "Action, Sci-Fi",
    Director: "Lana Wachowski, Lilly Wachowski",
    Actors: "Keanu Reeves, Laurence Fishburne, Carrie-Anne Moss",
    Plot: "When a beautiful stranger leads computer hacker Neo to a forbidding underworld...",
    Language: "English",
    Country: "United States, Australia",
    Awards: "Won 4 Oscars. 42 wins & 51 nominations total",
    Poster: "https://img.test/matrix.jpg",
    imdbRating: "8.7",
    imdbID: "tt0133093",
    BoxOffice: "N/A",
    Production: "N/A",
    Response: "True",
  },
};
const NOT_FOUND = { Response: "False", Error: "Movie not found!" };

function services(
  options: { omdbFails?: boolean; itunesFails?: boolean } = {},
) {
  const omdbAsked: string[] = [];
  const itunesAsked: string[] = [];
  const omdb = async (question: OmdbQuestion): Promise<Raw> => {
    omdbAsked.push(JSON.stringify(question));
    if (options.omdbFails) throw new Error("HTTP 503");
    if ("s" in question)
      return /matrix/i.test(question.s)
        ? {
            Search: [
              {
                Title: "The Matrix",
                Year: "1999",
                imdbID: "tt0133093",
                Type: "movie",
              },
              {
                Title: "The Matrix Reloaded",
                Year: "2003",
                imdbID: "tt0234215",
                Type: "movie",
              },
            ],
            totalResults: "2",
            Response: "True",
          }
        : NOT_FOUND;
    if ("i" in question) return OMDB_FILMS[question.i] ?? NOT_FOUND;
    return NOT_FOUND;
  };
  const itunes = async (term: string, media: string, limit: number) => {
    itunesAsked.push(`${term}|${media}|${limit}`);
    if (options.itunesFails) throw new Error("HTTP 500");
    return /inception/i.test(term)
      ? [
          {
            trackId: 400763833,
            trackName: "Inception",
            artistName: "Christopher Nolan",
            primaryGenreName: "Action & Adventure",
            releaseDate: "2010-07-16T07:00:00Z",
            trackTimeMillis: 8880000,
            artworkUrl100: "https://img.test/inception/100x100bb.jpg",
            previewUrl: "https://video.test/inception.m4v",
            contentAdvisoryRating: "PG-13",
            longDescription: "Dom Cobb is a skilled thief...",
          },
        ]
      : [];
  };
  return { omdb, itunes, omdbAsked, itunesAsked };
}

const attemptLogged =
  (failures: string[]): Attempt =>
  async (what, call) => {
    try {
      return await call();
    } catch {
      failures.push(what);
      return undefined;
    }
  };

async function look(text: string, options?: Parameters<typeof services>[0]) {
  const s = services(options);
  const failures: string[] = [];
  const found = await lookUpMovie(text, {
    omdb: s.omdb,
    itunes: s.itunes,
    attempt: attemptLogged(failures),
    log: () => undefined,
  });
  return { ...found, ...s, failures };
}

describe("the movie look-up", () => {
  test("movie inception: the curated film, OMDb with the prompt, then iTunes, merged", async () => {
    const { movie, label, omdbAsked, itunesAsked } =
      await look("movie inception");
    expect(label).toBe("iTunes Exact Title");
    expect(omdbAsked).toEqual([
      '{"s":"movie inception"}',
      '{"t":"movie inception"}',
    ]);
    expect(itunesAsked).toEqual(["movie inception|movie|3"]);
    expect(movie).toMatchObject({
      title: "Inception",
      poster: "https://img.test/inception/600x600bb.jpg",
      runtime: "148 min",
      genre: ["Action & Adventure"],
      director: "Christopher Nolan",
      year: 2010,
      // iTunes reports no rating, budget or cast: the curated film's stand.
      rating: "8.8/10",
      budget: "$160 million",
      cast: ["Leonardo DiCaprio", "Joseph Gordon-Levitt", "Elliot Page"],
      imdbUrl: "https://www.imdb.com/title/tt1375666/",
      // The curated film has no trailer address: iTunes' preview.
      trailerUrl: "https://video.test/inception.m4v",
    });
  });

  test("a search hit is fetched by id; what OMDb leaves N/A stays N/A", async () => {
    const { movie, label, omdbAsked, itunesAsked } = await look("The Matrix");
    expect(label).toBe("OMDb Exact Title");
    expect(omdbAsked).toEqual(['{"s":"The Matrix"}', '{"i":"tt0133093"}']);
    expect(itunesAsked).toEqual([]);
    expect(movie.rating).toBe("8.7/10");
    expect(movie.boxOffice).toBe("N/A");
    // Production N/A at OMDb: the curated film's.
    expect(movie.production).toBe("Warner Bros., Village Roadshow Pictures");
  });

  test("a film costs at most the distinct queries its strategies produce", async () => {
    const { omdbAsked, itunesAsked, movie } = await look(
      "Mission: Impossible - Fallout",
    );
    // Five distinct queries, each searched and then asked directly.
    expect(omdbAsked).toHaveLength(10);
    expect(new Set(omdbAsked).size).toBe(omdbAsked.length);
    expect(itunesAsked).toHaveLength(5);
    // "mission impossible" is a whole word of the prompt: the curated 1996 film.
    expect(movie.title).toBe("Mission: Impossible");
  });

  test("a failing service is asked once; the curated film stands alone", async () => {
    const { label, movie, omdbAsked, itunesAsked, failures } = await look(
      "movie inception",
      { omdbFails: true, itunesFails: true },
    );
    expect(label).toBe("Local Registry Match");
    expect(omdbAsked).toHaveLength(1);
    expect(itunesAsked).toHaveLength(1);
    expect(failures).toHaveLength(2);
    expect(movie.title).toBe("Inception");
    expect(movie.boxOffice).toBe("$836.8 million");
  });

  test("without any source, nothing is invented", async () => {
    const { label, movie } = await look("zzz unknown picture", {
      omdbFails: true,
    });
    expect(label).toBe("Movie Not Found");
    expect(movie.notFound).toBe(true);
    expect(movie.title).toBe("Movie not found");
  });

  test("a popular pick matched by its title, the rest N/A", async () => {
    const { label, movie } = await look("top gun");
    expect(label).toBe("Popular Movie Match");
    expect(movie.title).toBe("Top Gun: Maverick");
    expect(movie.budget).toBe("N/A");
    expect(movie.cast).toEqual([]);
  });

  test("memoised by prompt: twenty cards opened again ask nothing", async () => {
    const s = services();
    const memo = createLookupMemo<Awaited<ReturnType<typeof lookUpMovie>>>(
      () => undefined,
    );
    const prompts = Array.from(
      { length: 20 },
      (_, i) => `movie inception part ${i}`,
    );
    const open = () =>
      Promise.all(
        prompts.map((p) =>
          memo.resolve(p, (attempt) =>
            lookUpMovie(p, {
              omdb: s.omdb,
              itunes: s.itunes,
              attempt,
              log: () => undefined,
            }),
          ),
        ),
      );
    await open();
    const asked = s.omdbAsked.length + s.itunesAsked.length;
    expect(asked).toBeGreaterThan(0);
    await open();
    expect(s.omdbAsked.length + s.itunesAsked.length).toBe(asked);
  });
});
