/** The movie card's look-ups as this window runs them: once per text. */
import { createLookupMemo } from "../media/lookupMemo.ts";
import type { FoundMovie } from "./movieLookup.ts";
import { itunesFetch } from "../media/itunes.ts";
import { createOmdbFetch } from "./movieServices.ts";

export const movieMemo = createLookupMemo<FoundMovie>();
export const omdbFetch = createOmdbFetch();
export { itunesFetch };
