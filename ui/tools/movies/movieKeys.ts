/**
 * The keys of the local film registry, for the movie-intent test that every
 * send runs: the registry itself (records, lists and biographies) is loaded
 * with the movie card. `filmRegistry.test.ts` keeps the two in step.
 */

export const FILM_KEYS = [
  "inception",
  "the dark knight",
  "interstellar",
  "oppenheimer",
  "dune",
  "dune part two",
  "the matrix",
  "pulp fiction",
  "forrest gump",
  "fight club",
  "the godfather",
  "the shawshank redemption",
  "titanic",
  "avatar",
  "gladiator",
  "jurassic park",
  "star wars",
  "the batman",
  "avengers endgame",
  "iron man",
  "black panther",
  "spider man into the spider verse",
  "toy story 4",
  "five nights at freddys",
  "frozen",
  "moana",
  "coco",
  "inside out",
  "ratatouille",
  "wall e",
  "finding nemo",
  "shrek",
  "the lion king",
  "cars",
  "barbie",
  "joker",
  "mission impossible",
  "parasite",
  "spirited away",
  "top gun maverick",
  "everything everywhere all at once",
] as const;

/** Short forms people type → a franchise or curated film key. */
export const FILM_ABBREVIATIONS: Readonly<Record<string, string>> = {
  mi: "mission impossible",
  lotr: "lord of the rings",
  hp: "harry potter",
  mcu: "marvel",
  "dune 2": "dune part two",
  spiderverse: "spider man into the spider verse",
};

export const FRANCHISE_KEYS = [
  "marvel",
  "dc",
  "harry potter",
  "star wars",
  "jurassic park",
  "transformers",
  "lord of the rings",
  "pirates of the caribbean",
] as const;

export const DIRECTOR_KEYS = ["christopher nolan", "steven spielberg"] as const;

export const ACTOR_KEYS = [
  "leonardo dicaprio",
  "tom hanks",
  "tom cruise",
  "scarlett johansson",
  "denzel washington",
  "meryl streep",
  "keanu reeves",
  "zendaya",
  "shah rukh khan",
  "rajinikanth",
] as const;

export const GENRE_KEYS = [
  "horror",
  "comedy",
  "sci-fi",
  "action",
  "anime",
  "tamil",
] as const;

export type FilmKey = (typeof FILM_KEYS)[number];
export type FranchiseKey = (typeof FRANCHISE_KEYS)[number];
export type PersonKey =
  (typeof DIRECTOR_KEYS)[number] | (typeof ACTOR_KEYS)[number];
export type GenreKey = (typeof GENRE_KEYS)[number];
