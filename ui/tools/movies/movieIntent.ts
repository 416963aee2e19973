/**
 * Whether a prompt reads as a film request, and the prompt cleaned to the
 * title it names. The send pipeline's maps rule uses the test: a place
 * question that reads as a film request is not held back as a place
 * question. A cinema asked for as a place ("where is the nearest cinema")
 * is a place question, not a film request.
 */
import { hasWholeWord, normaliseText } from "../media/text.ts";
import {
  ACTOR_KEYS,
  DIRECTOR_KEYS,
  FILM_ABBREVIATIONS,
  FILM_KEYS,
  FRANCHISE_KEYS,
  GENRE_KEYS,
} from "./movieKeys.ts";

const CINEMA_WORDS = ["cinema", "cinemas"];
const MOVIE_WORDS = [
  "movie",
  "movies",
  "film",
  "films",
  ...CINEMA_WORDS,
  "trailer",
  "trailers",
  "showtimes",
  "showtime",
  "netflix",
  "director",
  "directors",
  "cast",
  "actor",
  "actors",
  "actress",
  "release",
  "box office",
  "imdb",
  "rotten tomatoes",
  "tmdb",
];
const MOVIE_PHRASES = [
  "watch",
  "show me",
  "tell me about",
  "details on",
  "details for",
  "info on",
  "information on",
  "who directed",
  "who starred in",
  "cast of",
  "trailer for",
  "trailer of",
  "box office of",
  "budget of",
  "play",
  "stream",
].map(normaliseText);

// Words that ask where something is: with one of them a cinema is a place.
const PLACE_PHRASES = [
  "nearest",
  "closest",
  "nearby",
  "near",
  "near me",
  "where is",
  "where's",
  "where\u2019s",
  "where are",
  "directions to",
  "route to",
  "how far is",
  "how do i get to",
  "address of",
  "location of",
  "around here",
  "close to",
];

const WELL_KNOWN_TITLES = new Set(
  [
    "cars",
    "frozen",
    "moana",
    "interstellar",
    "titanic",
    "the batman",
    "avengers: endgame",
    "avengers",
    "endgame",
    "a minecraft movie",
    "minecraft movie",
    "minecraft",
    "inception",
    "oppenheimer",
    "avatar",
    "the dark knight",
    "dark knight",
    "gladiator",
    "jurassic park",
    "star wars",
    "the matrix",
    "pulp fiction",
    "forrest gump",
    "fight club",
    "the godfather",
    "shawshank redemption",
    "lion king",
    "finding nemo",
    "shrek",
    "spiderman",
    "iron man",
    "black panther",
    "dune",
    "barbie",
    "joker",
    "coco",
    "inside out",
    "ratatouille",
    "wall-e",
  ].map(normaliseText),
);

const REGISTRY_TITLES = new Set<string>([
  ...FILM_KEYS,
  ...Object.keys(FILM_ABBREVIATIONS),
]);
const REGISTRY_NAMES = [
  ...FRANCHISE_KEYS,
  ...DIRECTOR_KEYS,
  ...ACTOR_KEYS,
  ...GENRE_KEYS,
];

const REQUEST_PHRASES = [
  /^show me(?: about)?\s+/i,
  /^tell me about\s+/i,
  /^find\s+/i,
  /^search\s+/i,
  /^locate\s+/i,
  /^details on\s+/i,
  /^details for\s+/i,
  /^information on\s+/i,
  /^info on\s+/i,
  /^watch\s+/i,
  /^latest\s+/i,
  /^play\s+/i,
  /^listen to\s+/i,
  /^stream\s+/i,
  /^search for\s+/i,
  /^who directed\s+/i,
  /^who directed the movie\s+/i,
  /^show\s+/i,
];

// Titles whose last word is "movie" keep it.
const TITLES_ENDING_IN_MOVIE = [
  "a minecraft movie",
  "the lego movie",
  "the bee movie",
  "the simpsons movie",
  "the super mario galaxy movie",
  "scary movie",
  "scary movie 2",
  "scary movie 3",
  "scary movie 4",
  "scary movie 5",
  "date movie",
  "epic movie",
  "superhero movie",
  "disaster movie",
  "the movie",
];

/** The prompt as a title: quotes, request phrases and a trailing "movie" removed. */
export function cleanTitle(prompt: string): string {
  let title = prompt
    .trim()
    .replace(/^["'\u2018\u201c[(]+/, "")
    .replace(/["'\u2019\u201d\])]+$/, "");
  for (let changed = true; changed;) {
    changed = false;
    for (const phrase of REQUEST_PHRASES) {
      const next = title.replace(phrase, "");
      if (next !== title) {
        title = next;
        changed = true;
        break;
      }
    }
  }
  const lower = title.toLowerCase();
  const keepsWord = TITLES_ENDING_IN_MOVIE.some(
    (known) => lower === known || lower.endsWith(` ${known}`),
  );
  if (!keepsWord)
    title = title.replace(
      /\s+(?:movie|film|cinema|movies|films|cinemas)$/i,
      "",
    );
  return title.replace(/[?!.\s]+$/, "");
}

const CALCULATION =
  /\d\s*(?:\+|-|\*|\/|x|×|÷|plus|minus|times|divided|multiplied)|sqrt|%/i;
const TIME_WORDS = ["time", "clock", "timezone", "what time"];
const WEATHER_WORDS = [
  "weather",
  "temp",
  "temperature",
  "rain",
  "forecast",
  "wind",
  "humidity",
];

/** A cinema asked for as a place: "nearest cinema", "where is the cinema". */
export const asksForCinemaAsPlace = (prompt: string): boolean =>
  CINEMA_WORDS.some((word) => hasWholeWord(prompt, word)) &&
  PLACE_PHRASES.some((phrase) => hasWholeWord(prompt, phrase));

export function isMovieRequest(prompt: string): boolean {
  const text = normaliseText(prompt);
  const title = cleanTitle(prompt);
  const cleaned = normaliseText(title);
  const place = asksForCinemaAsPlace(prompt);
  const words = place
    ? MOVIE_WORDS.filter((word) => !CINEMA_WORDS.includes(word))
    : MOVIE_WORDS;
  if (words.some((word) => hasWholeWord(prompt, word))) return true;
  if (MOVIE_PHRASES.some((phrase) => text.includes(phrase))) return true;
  if (cleaned === "up" || cleaned === "her" || cleaned === "it") return false;
  if (WELL_KNOWN_TITLES.has(cleaned)) return true;
  if (REGISTRY_TITLES.has(cleaned) || REGISTRY_TITLES.has(text)) return true;
  if (REGISTRY_NAMES.some((name) => hasWholeWord(prompt, name))) return true;
  // A short prompt reads as a title, unless it asks where a cinema is.
  if (place) return false;
  if (CALCULATION.test(prompt)) return false;
  if (TIME_WORDS.some((word) => text.includes(word))) return false;
  if (WEATHER_WORDS.some((word) => text.includes(word))) return false;
  const count = title.split(/\s+/).filter(Boolean).length;
  return count >= 1 && count <= 4;
}
