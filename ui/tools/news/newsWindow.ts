/** The news card's look-ups as this window runs them: once per prompt. */
import { createLookupMemo } from "../media/lookupMemo.ts";
import { createFeedFetch, lookUpNews, type NewsResult } from "./newsLookup.ts";

export const newsMemo = createLookupMemo<NewsResult>();
const feed = createFeedFetch();

export const lookUpNewsHere = (prompt: string) =>
  newsMemo.resolve(prompt, (attempt) => lookUpNews(prompt, { feed, attempt }));
