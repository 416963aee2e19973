/**
 * TheSportsDB's v1 searches as the sports card asks them. The configured
 * address already holds the key (the public key by default). Each answer's
 * list may be null, which is no result; anything but a list of records is an
 * unexpected answer.
 */
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import { browserFetch, getJson, type FetchLike } from "../location/http.ts";
import { isRaw } from "./sportsRecords.ts";

export type SportsSearch =
  | "searchteams"
  | "searchplayers"
  | "searchleagues"
  | "searchevents"
  | "eventsnext";

const PARAMETER: Readonly<Record<SportsSearch, string>> = {
  searchteams: "t",
  searchplayers: "p",
  searchleagues: "l",
  searchevents: "e",
  eventsnext: "id",
};

const LIST: Readonly<Record<SportsSearch, string>> = {
  searchteams: "teams",
  searchplayers: "player",
  searchleagues: "leagues",
  searchevents: "event",
  eventsnext: "events",
};

export const sportsAddress = (
  search: SportsSearch,
  value: string,
  base = deploymentSettings.outside.sportsDb,
) =>
  `${base.replace(/\/+$/, "")}/${search}.php?${PARAMETER[search]}=${encodeURIComponent(value)}`;

export type SportsFetch = (
  search: SportsSearch,
  value: string,
) => Promise<Record<string, unknown>[]>;

export function createSportsFetch(
  fetcher: FetchLike = browserFetch,
  base?: string,
): SportsFetch {
  return async (search, value) => {
    const answer = await getJson(fetcher, sportsAddress(search, value, base));
    if (!isRaw(answer)) throw new Error("TheSportsDB answered no object.");
    const list = answer[LIST[search]];
    if (list === null || list === undefined) return [];
    if (!Array.isArray(list))
      throw new Error(`TheSportsDB's ${LIST[search]} is not a list.`);
    return list.filter(isRaw);
  };
}
