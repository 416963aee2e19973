/** The sports card's look-ups as this window runs them: once per prompt. */
import { createLookupMemo } from "../media/lookupMemo.ts";
import type { SportsResult } from "./sportsRecords.ts";
import { cloud } from "../../foundation/cloud/index.ts";
import { authorizedApiFetch } from "../../foundation/platform/runtime.ts";
import { createSportsRoute } from "./sportsService.ts";

export const sportsMemo = createLookupMemo<SportsResult>();
export const sportsSearch = createSportsRoute((path) =>
  authorizedApiFetch(cloud(), path),
);
