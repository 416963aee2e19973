/** One news card's look-up: the topic, one fetch of the feed, the ranked articles. */
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import { browserFetch, getJson, type FetchLike } from "../location/http.ts";
import type { Attempt } from "../media/lookupMemo.ts";
import { flattenFeed, rankArticles, type Article } from "./newsRanking.ts";
import { resolveNewsTopic, type ResolvedTopic } from "./newsTopic.ts";

export interface NewsResult {
  readonly topic: ResolvedTopic;
  /** Empty when the feed failed, answered nothing or is not configured. */
  readonly articles: readonly Article[];
}

export type FeedFetch = () => Promise<unknown>;

export const createFeedFetch =
  (
    fetcher: FetchLike = browserFetch,
    address = deploymentSettings.outside.newsFeed,
  ): FeedFetch =>
  async () => {
    if (address.trim() === "") throw new Error("No news feed is configured.");
    return getJson(fetcher, address);
  };

export async function lookUpNews(
  prompt: string,
  deps: { readonly feed: FeedFetch; readonly attempt: Attempt },
): Promise<NewsResult> {
  const topic = resolveNewsTopic(prompt);
  const answer = await deps.attempt("news feed", async () => {
    const articles = flattenFeed(await deps.feed());
    if (articles === null)
      throw new Error(
        "The news feed answered neither a list nor a map of lists.",
      );
    return articles;
  });
  return { topic, articles: answer ? rankArticles(answer, topic) : [] };
}
