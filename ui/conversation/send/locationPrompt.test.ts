import { describe, expect, test } from "vitest";
import { holdsMapPhrase, isLocationPrompt } from "./locationPrompt.ts";
import { isMovieRequest } from "./movieRequest.ts";

describe("map phrases match whole words only", () => {
  test.each([
    // A phrase inside a longer word is no map phrase.
    ["what is the atmosphere of Mars", false],
    ["how do I restore my backup", false],
    ["make the logo sparkle", false],
    ["the river embankment collapsed", false],
    ["explain the shopping cart pattern", false],
    ["summarise the parkinson study", false],
    ["a bankruptcy question", false],
    ["the gymnastics results", false],
    // The phrase as a word, in any case and with punctuation around it.
    ["is there an ATM around here?", true],
    ["Best restaurant, please!", true],
    ["any café open now", true],
    ["(park) opening hours", true],
    // Plurals of nouns count; phrases ending in short words take none.
    ["cheap restaurants in town", true],
    ["gas stations on the way", true],
    ["cafés open late", true],
    ["find as many bugs as you can", false],
    ["where isn't the bug", false],
    // Multi-word phrases as whole phrases, across any spacing.
    ["where  is the louvre", true],
    ["take the route to  Rome", true],
    ["where issues come from", false],
    ["googlemap it", false],
  ])("%s → %s", (prompt, expected) => {
    expect(holdsMapPhrase(prompt)).toBe(expected);
  });
});

describe("location prompts", () => {
  test.each([
    ["what is the best restaurant in this town", true],
    ["where is the closest pharmacy to my house", true],
    ["what is the atmosphere of Mars", false],
    // Short prompts read as film titles and stay with the cards.
    ["nearest park", false],
    ["map restaurants near me", false],
    ["tell me about the park scene in the movie", false],
    ["explain closures in javascript please", false],
  ])("%s → %s", (prompt, expected) => {
    expect(isLocationPrompt(prompt, isMovieRequest)).toBe(expected);
  });
});
