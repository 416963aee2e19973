/**
 * Whether a prompt reads as a film request. Location prompts exclude those,
 * so "nearest park" (a short title-like prompt) is not answered as a place.
 * This is the film test without the curated film, franchise, director, actor
 * and genre tables of the media look-ups; those plug in through the
 * pipeline's `isMovieRequest` seam.
 */

/** Lower case; punctuation to spaces; runs of whitespace to one; trimmed. */
export const normaliseText = (text: string): string =>
  text
    .toLowerCase()
    .replace(/[.,/#!$%^&*;:{}=\-_`~()?–—]/g, " ")
    .replace(/\s+/g, " ")
    .trim();

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

export const hasWholeWord = (text: string, phrase: string): boolean =>
  new RegExp(`(^|\\b)${escape(normaliseText(phrase))}(\\b|$)`, "i").test(
    normaliseText(text),
  );

const MOVIE_WORDS = [
  "movie",
  "movies",
  "film",
  "films",
  "cinema",
  "cinemas",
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
];
const WELL_KNOWN_TITLES = [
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
].map(normaliseText);
const REQUEST_PHRASES = [
  /^show me( about)?\s+/i,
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
  if (!keepsWord) {
    title = title.replace(/\s+(movie|film|cinema|movies|films|cinemas)$/i, "");
  }
  return title.replace(/[?!. ]+$/, "");
}

const CALCULATION =
  /\d\s*(\+|-|\*|\/|x|×|÷|plus|minus|times|divided|multiplied)|sqrt|%/i;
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

export function isMovieRequest(prompt: string): boolean {
  const text = normaliseText(prompt);
  const title = cleanTitle(prompt);
  const cleaned = normaliseText(title);
  if (MOVIE_WORDS.some((word) => hasWholeWord(prompt, word))) return true;
  if (MOVIE_PHRASES.some((phrase) => text.includes(normaliseText(phrase))))
    return true;
  if (cleaned === "up" || cleaned === "her" || cleaned === "it") return false;
  if (WELL_KNOWN_TITLES.includes(cleaned)) return true;
  if (CALCULATION.test(prompt)) return false;
  if (TIME_WORDS.some((word) => text.includes(word))) return false;
  if (WEATHER_WORDS.some((word) => text.includes(word))) return false;
  const words = title.split(/\s+/).filter(Boolean).length;
  return words >= 1 && words <= 4;
}
