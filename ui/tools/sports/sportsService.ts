/**
 * TheSportsDB's v1 searches as the sports card asks them: straight from the
 * page with the public key the configured address holds, or, where the API
 * service holds a private key, through its /api/sportsdb (TheSportsDB takes
 * the key in the address, which the page must never show). Each answer's
 * list may be null, which is no result; anything but a list of records is an
 * unexpected answer.
 */
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import {
  StatusError,
  browserFetch,
  getJson,
  type FetchLike,
} from "../location/http.ts";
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

/** The same search through the API service, which adds its private key. */
export const relayedSportsPath = (search: SportsSearch, value: string) =>
  `/api/sportsdb?${new URLSearchParams({ search, [PARAMETER[search]]: value })}`;

function readList(search: SportsSearch, answer: unknown) {
  if (!isRaw(answer)) throw new Error("TheSportsDB answered no object.");
  const list = answer[LIST[search]];
  if (list === null || list === undefined) return [];
  if (!Array.isArray(list))
    throw new Error(`TheSportsDB's ${LIST[search]} is not a list.`);
  return list.filter(isRaw);
}

export function createSportsFetch(
  fetcher: FetchLike = browserFetch,
  base?: string,
): SportsFetch {
  return async (search, value) =>
    readList(
      search,
      await getJson(fetcher, sportsAddress(search, value, base)),
    );
}

/** Asks the API service (its path, with the signed-in identity). */
export type ServiceFetch = (path: string) => Promise<Response>;

export function createRelayedSportsFetch(send: ServiceFetch): SportsFetch {
  return async (search, value) => {
    const response = await send(relayedSportsPath(search, value));
    if (!response.ok) throw new StatusError(response.status);
    return readList(search, await response.json());
  };
}

/**
 * The page's way to TheSportsDB, learnt from the service once (it answers
 * whether it holds a private key): the relay where it does, else the page's
 * own request with the public key. A service that cannot say leaves the
 * page's own way and is asked again next time.
 */
export function createSportsRoute(
  send: ServiceFetch,
  direct: SportsFetch = createSportsFetch(),
): SportsFetch {
  const relayed = createRelayedSportsFetch(send);
  let relay: Promise<boolean> | null = null;
  const ask = async () => {
    const response = await send("/api/config/sports");
    if (!response.ok) throw new StatusError(response.status);
    const answer: unknown = await response.json();
    return isRaw(answer) && answer["relay"] === true;
  };
  return async (search, value) => {
    relay ??= ask().catch(() => {
      relay = null;
      return false;
    });
    return ((await relay) ? relayed : direct)(search, value);
  };
}
