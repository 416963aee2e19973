/** The sports card's look-ups as this window runs them: once per prompt. */
import { createLookupMemo } from "../media/lookupMemo.ts";
import type { SportsResult } from "./sportsRecords.ts";
import { createSportsFetch } from "./sportsService.ts";

export const sportsMemo = createLookupMemo<SportsResult>();
export const sportsSearch = createSportsFetch();
