/**
 * The film services: OMDb through the API service's /api/omdb (which holds
 * the key), and the iTunes Search API, which the page asks itself.
 */
import { cloud } from "../../foundation/cloud/index.ts";
import { authorizedApiFetch } from "../../foundation/platform/runtime.ts";
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import {
  browserFetch,
  getJson,
  StatusError,
  type FetchLike,
} from "../location/http.ts";

export type Raw = Readonly<Record<string, unknown>>;

const isRaw = (value: unknown): value is Raw =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** One OMDb question: exactly one of s, t or i (with the full plot for t and i). */
export type OmdbQuestion = { s: string } | { t: string } | { i: string };

export const omdbParameters = (question: OmdbQuestion): string => {
  const params = new URLSearchParams(question as Record<string, string>);
  if (!("s" in question)) params.set("plot", "full");
  return params.toString();
};

export type OmdbFetch = (question: OmdbQuestion) => Promise<Raw>;

export function createOmdbFetch(
  send: (path: string) => Promise<Response> = (path) =>
    authorizedApiFetch(cloud(), path),
): OmdbFetch {
  return async (question) => {
    const response = await send(`/api/omdb?${omdbParameters(question)}`);
    if (!response.ok) throw new StatusError(response.status);
    const answer: unknown = await response.json();
    if (!isRaw(answer)) throw new Error("OMDb answered no object.");
    return answer;
  };
}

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
