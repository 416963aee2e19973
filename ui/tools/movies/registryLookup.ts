/**
 * The local registry's answer to a prompt, first hit wins, each table tried
 * longest key first with the whole-word test: a curated film or a short form
 * of a film or franchise, a franchise, a director, an actor, a genre;
 * otherwise the popular picks.
 */
import { hasWholeWord } from "../media/text.ts";
import {
  FRANCHISES,
  GENRES,
  PEOPLE,
  POPULAR_PICKS,
  type FilmMaker,
  type Franchise,
  type Genre,
} from "./filmLists.ts";
import { FILMS } from "./filmRegistry.ts";
import {
  FILM_ABBREVIATIONS,
  type FilmKey,
  type PersonKey,
} from "./movieKeys.ts";
import type { FilmFacts, ListFilm } from "./movieRecord.ts";

export type RegistryAnswer =
  | {
      readonly kind: "film";
      readonly key: FilmKey;
      readonly film: FilmFacts;
      readonly label: "Movie Intent";
    }
  | {
      readonly kind: "franchise";
      readonly franchise: Franchise;
      readonly label: "Studio / Franchise Intent";
    }
  | {
      readonly kind: "person";
      readonly person: FilmMaker;
      readonly label: "Director Intent" | "Actor Intent";
    }
  | {
      readonly kind: "genre";
      readonly genre: Genre;
      readonly label: "Genre Intent";
    }
  | {
      readonly kind: "popular";
      readonly films: readonly ListFilm[];
      readonly label: "Popular Movies";
    };

const longestFirst = (keys: readonly string[]) =>
  [...keys].sort((a, b) => b.length - a.length);

// Films and their short forms together, longest first: "dune 2" is tried
// before "dune", or it could never be found.
const TITLE_ORDER = longestFirst([
  ...Object.keys(FILMS),
  ...Object.keys(FILM_ABBREVIATIONS),
]);
const FRANCHISE_ORDER = longestFirst(
  Object.keys(FRANCHISES),
) as (keyof typeof FRANCHISES)[];
const GENRE_ORDER = longestFirst(
  Object.keys(GENRES),
) as (keyof typeof GENRES)[];

const isFilmKey = (key: string): key is FilmKey => key in FILMS;
const isFranchiseKey = (key: string): key is keyof typeof FRANCHISES =>
  key in FRANCHISES;

/** A film maker of this type named in the prompt: full names first, then the short names. */
function personIn(
  prompt: string,
  type: FilmMaker["type"],
): FilmMaker | undefined {
  const people = (Object.keys(PEOPLE) as PersonKey[])
    .map((key) => [key, PEOPLE[key]] as const)
    .filter(([, person]) => person.type === type);
  for (const key of longestFirst(people.map(([key]) => key)))
    if (hasWholeWord(prompt, key)) return PEOPLE[key as PersonKey];
  for (const [, person] of people)
    if (person.aliases.some((alias) => hasWholeWord(prompt, alias)))
      return person;
  return undefined;
}

export function lookUpRegistry(prompt: string): RegistryAnswer {
  const film = (key: FilmKey): RegistryAnswer => ({
    kind: "film",
    key,
    film: FILMS[key],
    label: "Movie Intent",
  });
  for (const key of TITLE_ORDER) {
    if (!hasWholeWord(prompt, key)) continue;
    if (isFilmKey(key)) return film(key);
    const expansion = FILM_ABBREVIATIONS[key]!;
    if (isFranchiseKey(expansion))
      return {
        kind: "franchise",
        franchise: FRANCHISES[expansion],
        label: "Studio / Franchise Intent",
      };
    if (isFilmKey(expansion)) return film(expansion);
  }
  for (const key of FRANCHISE_ORDER)
    if (hasWholeWord(prompt, key))
      return {
        kind: "franchise",
        franchise: FRANCHISES[key],
        label: "Studio / Franchise Intent",
      };
  const director = personIn(prompt, "director");
  if (director)
    return { kind: "person", person: director, label: "Director Intent" };
  const actor = personIn(prompt, "actor");
  if (actor) return { kind: "person", person: actor, label: "Actor Intent" };
  for (const key of GENRE_ORDER)
    if (hasWholeWord(prompt, key))
      return { kind: "genre", genre: GENRES[key], label: "Genre Intent" };
  return { kind: "popular", films: POPULAR_PICKS, label: "Popular Movies" };
}
