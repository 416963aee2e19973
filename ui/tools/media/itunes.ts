/** The iTunes Search API, which the page asks itself (music and films). */
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import { browserFetch, getJson, type FetchLike } from "../location/http.ts";

export type Raw = Readonly<Record<string, unknown>>;

export const isRaw = (value: unknown): value is Raw =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export type ItunesMedia = "music" | "movie";
export type ItunesFetch = (
  term: string,
  media: ItunesMedia,
  limit: number,
) => Promise<Raw[]>;

export const itunesAddress = (
  term: string,
  media: ItunesMedia,
  limit: number,
  base = deploymentSettings.outside.itunesSearch,
) =>
  `${base}?${new URLSearchParams({ term, media, limit: String(limit) }).toString()}`;

export function createItunesFetch(
  fetcher: FetchLike = browserFetch,
  base?: string,
): ItunesFetch {
  return async (term, media, limit) => {
    const answer = await getJson(
      fetcher,
      itunesAddress(term, media, limit, base),
    );
    if (!isRaw(answer) || !Array.isArray(answer.results))
      throw new Error("iTunes answered without results.");
    return answer.results.filter(isRaw);
  };
}

/** The window's iTunes client. */
export const itunesFetch = createItunesFetch();
