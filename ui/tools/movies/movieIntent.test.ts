import { describe, expect, test } from "vitest";
import { isLocationPrompt } from "../../conversation/send/locationPrompt.ts";
import { cleanTitle, isMovieRequest } from "./movieIntent.ts";

describe("title cleaning", () => {
  test.each([
    ["show me the matrix movie", "the matrix"],
    ["scary movie 3", "scary movie 3"],
    ["watch a minecraft movie", "a minecraft movie"],
    ['"Inception"', "Inception"],
    ["“Dune: Part Two”", "Dune: Part Two"],
    ["(the batman)", "the batman"],
    ["show me about tell me about Dune", "Dune"],
    ["play stream interstellar film", "interstellar"],
    ["find   oppenheimer...", "oppenheimer"],
    ["the movie", "the movie"],
    ["movie inception", "movie inception"],
    ["movie", "movie"],
  ])("%j → %j", (prompt, title) => {
    expect(cleanTitle(prompt)).toBe(title);
  });
});

describe("movie-intent test", () => {
  test.each([
    // Film words as whole words, and request phrases anywhere.
    ["movie inception", true],
    ["best films of 2020", true],
    ["who is the cast of dune", true],
    ["rotten tomatoes score for barbie", true],
    ["moviegoers are back in the theatres this summer", false],
    ["can you show me something", true],
    ["display settings on linux are broken again today", true],
    // Titles that read as words are not films.
    ["up", false],
    ["Her", false],
    ["it", false],
    // Known titles and registry keys, as the cleaned title or the whole prompt.
    ["dark knight", true],
    ["wall-e", true],
    ["spiderverse", true],
    ["five nights at freddys", true],
    ["anything new from christopher nolan these days for us", true],
    ["recommend some good anime for the weekend please", true],
    // Short prompts read as titles, unless they calculate or ask time or weather.
    ["nearest park", true],
    ["map restaurants near me", true],
    ["5 + 3", false],
    ["sqrt 16", false],
    ["what time is it", false],
    ["rain tomorrow", false],
    ["what is the best restaurant in this town", false],
    // A cinema asked for as a place is a place question.
    ["where is the nearest cinema", false],
    ["nearest cinema", false],
    ["cinemas near me", false],
    ["movie showtimes at the nearest cinema", true],
    ["where is the movie inception set", true],
    ["cinema", true],
  ])("%j → %s", (prompt, expected) => {
    expect(isMovieRequest(prompt)).toBe(expected);
  });

  test.each([
    ["where is the nearest cinema", true],
    ["where is the movie inception set", false],
    ["nearest park", false],
  ])(
    "as the maps rule reads it: %j is a location prompt → %s",
    (prompt, expected) => {
      expect(isLocationPrompt(prompt, isMovieRequest)).toBe(expected);
    },
  );
});
