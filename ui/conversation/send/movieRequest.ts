/**
 * Whether a prompt reads as a film request (location prompts exclude those,
 * so "nearest park", a short title-like prompt, is not answered as a place):
 * the movie card's own test, with its film, franchise and people tables.
 */
export { isMovieRequest } from "../../tools/movies/movieIntent.ts";
