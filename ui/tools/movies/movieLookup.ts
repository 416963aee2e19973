/**
 * The movie look-up for a prompt or a chosen title: the registry's film (if
 * any) is remembered; OMDb is tried with each distinct title query, then
 * iTunes; what they found is merged with the remembered film. A service that
 * fails is not asked again in the same look-up: its other queries would
 * fail the same way.
 */
import type { Attempt } from "../media/lookupMemo.ts";
import { normaliseText, textSimilarity } from "../media/text.ts";
import { cleanTitle, isMovieRequest } from "./movieIntent.ts";
import {
  filmFromItunes,
  filmFromOmdb,
  mergeFilm,
  NOT_FOUND_MOVIE,
  type FilmFacts,
  type ListFilm,
  type Movie,
} from "./movieRecord.ts";
import type { ItunesFetch, Raw } from "../media/itunes.ts";
import type { OmdbFetch, OmdbQuestion } from "./movieServices.ts";
import { lookUpRegistry } from "./registryLookup.ts";
import {
  scoreHit,
  titleStrategies,
  TITLE_SIMILARITY,
  USABLE_HIT,
  withoutPunctuation,
  type SearchHit,
} from "./titleStrategies.ts";

export interface FoundMovie {
  readonly movie: Movie;
  readonly label: string;
}

export interface MovieLookupDeps {
  readonly omdb: OmdbFetch;
  readonly itunes: ItunesFetch;
  readonly attempt: Attempt;
  readonly log?: (lines: readonly string[]) => void;
}

const ITUNES_FILM_LIMIT = 3;

const asList = (facts: ListFilm): FilmFacts => ({
  title: facts.title,
  year: facts.year,
  genre: facts.genre,
  rating: facts.rating,
  plot: facts.plot,
  ...(facts.poster ? { poster: facts.poster } : {}),
});

export async function lookUpMovie(
  text: string,
  deps: MovieLookupDeps,
): Promise<FoundMovie> {
  const log: string[] = [
    "=================== MOVIE DETECTION DEBUG LOG ===================",
    `Query: ${text}`,
    `Normalized Query: ${normaliseText(text)}`,
    `Detector Decision: ${isMovieRequest(text) ? "Movies Smart Card Triggered" : "Not Triggered"}`,
  ];
  const done = (found: FoundMovie) => {
    log.push(`Result: ${found.movie.title} (${found.label})`);
    (deps.log ?? ((lines) => console.info(lines.join("\n"))))(log);
    return found;
  };

  const registry = lookUpRegistry(text);
  const curated = registry.kind === "film" ? registry.film : undefined;
  const title = cleanTitle(text);
  const strategies = titleStrategies(title);

  // Answers kept for the look-up: a query asked once is not asked again.
  const asked = new Map<string, Promise<Raw | undefined>>();
  let omdbDown = false;
  const omdb = (question: OmdbQuestion) => {
    const key = JSON.stringify(question);
    let answer = asked.get(key);
    if (!answer) {
      answer = deps
        .attempt(`OMDb ${key}`, () => deps.omdb(question))
        .then((raw) => {
          if (raw === undefined) omdbDown = true;
          return raw;
        });
      asked.set(key, answer);
    }
    return answer;
  };
  const accepted = (raw: Raw | undefined, query: string) =>
    raw?.Response === "True" &&
    typeof raw.Title === "string" &&
    textSimilarity(query, raw.Title) >= TITLE_SIMILARITY
      ? filmFromOmdb(raw)
      : undefined;

  for (const { name, query } of strategies) {
    if (omdbDown) break;
    log.push(`Strategy: OMDb ${name} → "${query}"`);
    const search = await omdb({ s: query });
    const hits = Array.isArray(search?.Search)
      ? (search.Search as SearchHit[])
      : [];
    if (search?.Response === "True" && hits.length > 0) {
      let best: { hit: SearchHit; score: number } | undefined;
      for (const hit of hits) {
        const score = scoreHit(query, hit);
        if (!best || score > best.score) best = { hit, score };
      }
      if (
        best &&
        best.score >= USABLE_HIT &&
        typeof best.hit.imdbID === "string"
      ) {
        const film = accepted(await omdb({ i: best.hit.imdbID }), query);
        if (film)
          return done({
            movie: mergeFilm(film, undefined, curated, title),
            label: `OMDb ${name}`,
          });
      }
    }
    if (omdbDown) break;
    const direct = accepted(await omdb({ t: query }), query);
    if (direct)
      return done({
        movie: mergeFilm(direct, undefined, curated, title),
        label: `OMDb Direct ${name}`,
      });
  }

  for (const { name, query } of strategies) {
    log.push(`Strategy: iTunes ${name} → "${query}"`);
    const results = await deps.attempt(`iTunes ${query}`, () =>
      deps.itunes(query, "movie", ITUNES_FILM_LIMIT),
    );
    if (results === undefined) break;
    const hit = results.find(
      (r) =>
        typeof r.trackName === "string" &&
        textSimilarity(query, r.trackName) >= TITLE_SIMILARITY,
    );
    if (hit)
      return done({
        movie: mergeFilm(undefined, filmFromItunes(hit), curated, title),
        label: `iTunes ${name}`,
      });
  }

  if (curated)
    return done({
      movie: mergeFilm(undefined, undefined, curated, title),
      label: "Local Registry Match",
    });
  if (registry.kind === "popular") {
    const wanted = [title, normaliseText(title), withoutPunctuation(title)]
      .map(normaliseText)
      .filter(Boolean);
    const pick = registry.films.find((film) => {
      const name = normaliseText(film.title);
      return wanted.some((w) => name === w || name.includes(w));
    });
    if (pick)
      return done({
        movie: mergeFilm(undefined, undefined, asList(pick), title),
        label: "Popular Movie Match",
      });
  }
  return done({ movie: NOT_FOUND_MOVIE, label: "Movie Not Found" });
}
