/** The movie card's look-ups as this window runs them: once per text. */
import { createLookupMemo } from "../media/lookupMemo.ts";
import type { FoundMovie } from "./movieLookup.ts";
import { createItunesFetch, createOmdbFetch } from "./movieServices.ts";

export const movieMemo = createLookupMemo<FoundMovie>();
export const omdbFetch = createOmdbFetch();
export const itunesFetch = createItunesFetch();
