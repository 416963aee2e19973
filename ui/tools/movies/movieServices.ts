/** OMDb, reached through the API service's /api/omdb (which holds the key). */
import { cloud } from "../../foundation/cloud/index.ts";
import { authorizedApiFetch } from "../../foundation/platform/runtime.ts";
import { StatusError } from "../location/http.ts";
import { isRaw, type Raw } from "../media/itunes.ts";

export type { Raw };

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
