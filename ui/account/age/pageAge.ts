/** The page's one age warden over the page's account and cloud client. */
import { useSyncExternalStore } from "react";
import { cloud } from "../../foundation/cloud/index.ts";
import { notices } from "../../foundation/notices/notices.ts";
import { pageAccount } from "../pageAccount.ts";
import { AgeWarden, type AgeSource, type AgeState } from "./ageWarden.ts";

let warden: AgeWarden | null = null;

export function pageAgeWarden(): AgeWarden {
  warden ??= new AgeWarden({
    store: pageAccount().store,
    db: cloud().db,
    notify: (notice) => void notices.show(notice),
  });
  return warden;
}

export function useAgeState(source: AgeSource): AgeState {
  return useSyncExternalStore(
    (listener) => source.subscribe(listener),
    () => source.get(),
  );
}
