/**
 * The film record the movie card shows, built from OMDb's title record, an
 * iTunes film or the local registry, and their merge. A value no source gave
 * stays "N/A" (or an empty list, or year 0): the card never shows a figure
 * nobody reported. Links that no source gave fall back to the sites' search
 * pages for the title.
 */
import { siteSearch } from "../media/mediaSettings.ts";

export const NA = "N/A";

export interface Movie {
  readonly title: string;
  readonly poster: string;
  /** "{x}/10", or "N/A". */
  readonly rating: string;
  /** 0 when unknown. */
  readonly year: number;
  readonly genre: readonly string[];
  readonly runtime: string;
  readonly director: string;
  readonly cast: readonly string[];
  readonly language: string;
  readonly plot: string;
  readonly trailerUrl: string;
  readonly imdbUrl: string;
  readonly tmdbUrl: string;
  readonly rtUrl: string;
  readonly similar: readonly string[];
  readonly streaming: readonly string[];
  readonly awards: string;
  readonly boxOffice: string;
  readonly budget: string;
  readonly production: string;
  readonly ageRating: string;
  readonly country: string;
  readonly notFound?: true;
}

/** What a source knows of a film; anything left out it does not know. */
export type FilmFacts = Partial<Omit<Movie, "notFound">>;

/** A film in a franchise, person or genre list. */
export interface ListFilm {
  readonly title: string;
  readonly year: number;
  readonly genre: readonly string[];
  /** "{x}/10", or "N/A". */
  readonly rating: string;
  readonly poster: string;
  readonly plot: string;
}

type Raw = Readonly<Record<string, unknown>>;

const present = (value: unknown): value is string =>
  typeof value === "string" && value.trim() !== "" && value.trim() !== NA;

const list = (value: unknown): string[] | undefined =>
  present(value)
    ? value
        .split(",")
        .map((part) => part.trim())
        .filter(Boolean)
    : undefined;

function facts(entries: Record<string, unknown>): FilmFacts {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(entries))
    if (value !== undefined) out[key] = value;
  return out as FilmFacts;
}

const text = (value: unknown) => (present(value) ? value.trim() : undefined);

/** OMDb's title record; "N/A" counts as absent. */
export function filmFromOmdb(raw: Raw): FilmFacts {
  const year = /\d{4}/.exec(typeof raw.Year === "string" ? raw.Year : "");
  const rating = text(raw.imdbRating);
  const id = text(raw.imdbID);
  return facts({
    title: text(raw.Title),
    poster: text(raw.Poster),
    rating: rating ? `${rating}/10` : undefined,
    year: year ? Number(year[0]) : undefined,
    genre: list(raw.Genre),
    cast: list(raw.Actors),
    runtime: text(raw.Runtime),
    director: text(raw.Director),
    language: text(raw.Language),
    plot: text(raw.Plot),
    awards: text(raw.Awards),
    boxOffice: text(raw.BoxOffice),
    production: text(raw.Production),
    ageRating: text(raw.Rated),
    country: text(raw.Country),
    imdbUrl: id ? siteSearch.imdbTitle(id) : undefined,
  });
}

/** An iTunes Search film: only what iTunes itself reports. */
export function filmFromItunes(raw: Raw): FilmFacts {
  const year = /\d{4}/.exec(
    typeof raw.releaseDate === "string" ? raw.releaseDate : "",
  );
  const millis = raw.trackTimeMillis;
  const artwork = text(raw.artworkUrl100);
  const genre = text(raw.primaryGenreName);
  return facts({
    title: text(raw.trackName),
    poster: artwork?.replace("100x100bb.jpg", "600x600bb.jpg"),
    year: year ? Number(year[0]) : undefined,
    genre: genre ? [genre] : undefined,
    runtime:
      typeof millis === "number" && millis > 0
        ? `${Math.floor(millis / 60000)} min`
        : undefined,
    director: text(raw.artistName),
    plot: text(raw.longDescription) ?? text(raw.shortDescription),
    trailerUrl: text(raw.previewUrl),
    ageRating: text(raw.contentAdvisoryRating),
    country: text(raw.country),
  });
}

type Field = keyof FilmFacts;

function first<K extends Field>(
  key: K,
  sources: readonly (FilmFacts | undefined)[],
): FilmFacts[K] | undefined {
  for (const source of sources) {
    const value = source?.[key];
    if (value === undefined) continue;
    if (Array.isArray(value) && value.length === 0) continue;
    if (value === "" || value === 0) continue;
    return value;
  }
  return undefined;
}

/**
 * Each field from the first source that has it: OMDb, then iTunes, then the
 * curated film; the budget, trailer and film-site links prefer the curated
 * film; similar titles and streaming services come from it alone.
 */
export function mergeFilm(
  omdb: FilmFacts | undefined,
  itunes: FilmFacts | undefined,
  curated: FilmFacts | undefined,
  fallbackTitle: string,
): Movie {
  const usual = [omdb, itunes, curated];
  const pick = <K extends Field>(key: K) => first(key, usual);
  const title = pick("title") ?? fallbackTitle;
  return {
    title,
    poster: pick("poster") ?? "",
    rating: pick("rating") ?? NA,
    year: pick("year") ?? 0,
    genre: pick("genre") ?? [],
    runtime: pick("runtime") ?? NA,
    director: pick("director") ?? NA,
    cast: pick("cast") ?? [],
    language: pick("language") ?? NA,
    plot: pick("plot") ?? NA,
    awards: pick("awards") ?? NA,
    boxOffice: pick("boxOffice") ?? NA,
    ageRating: pick("ageRating") ?? NA,
    country: pick("country") ?? NA,
    production: pick("production") ?? NA,
    budget: first("budget", [curated, omdb, itunes]) ?? NA,
    trailerUrl:
      first("trailerUrl", [curated, itunes, omdb]) ??
      siteSearch.youtube(`${title} official trailer`),
    imdbUrl: first("imdbUrl", [curated, omdb]) ?? siteSearch.imdb(title),
    tmdbUrl: first("tmdbUrl", [curated, omdb]) ?? siteSearch.tmdb(title),
    rtUrl: first("rtUrl", [curated, omdb]) ?? siteSearch.rottenTomatoes(title),
    similar: curated?.similar ?? [],
    streaming: curated?.streaming ?? [],
  };
}

export const NOT_FOUND_MOVIE: Movie = {
  title: "Movie not found",
  poster: "",
  rating: NA,
  year: 0,
  genre: [],
  runtime: NA,
  director: NA,
  cast: [],
  language: NA,
  plot: "We couldn't find a movie matching your search. Try another movie title.",
  trailerUrl: NA,
  imdbUrl: NA,
  tmdbUrl: NA,
  rtUrl: NA,
  similar: [],
  streaming: [],
  awards: NA,
  boxOffice: NA,
  budget: NA,
  production: NA,
  ageRating: NA,
  country: NA,
  notFound: true,
};
