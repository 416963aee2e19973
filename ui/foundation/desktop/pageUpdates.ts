/**
 * The page's one update flow, made on first use: the host's updater and the
 * page's notices. Only the desktop host has anything to update.
 */
import { useSyncExternalStore } from "react";
import { notices } from "../notices/notices.ts";
import { desktopBridge } from "../platform/platform.ts";
import {
  createUpdateFlow,
  type UpdateFlow,
  type UpdateFlowState,
} from "./updateFlow.ts";
import { checkForUpdate, installUpdate } from "./updates.ts";

let flow: UpdateFlow | undefined;

export function pageUpdateFlow(): UpdateFlow {
  flow ??= createUpdateFlow({
    updater: { checkForUpdate, installUpdate },
    notify: (notice) => void notices.show(notice),
  });
  return flow;
}

export const onDesktopHost = (): boolean => desktopBridge() !== undefined;

export function useUpdateFlow(source: UpdateFlow): UpdateFlowState {
  return useSyncExternalStore(source.subscribe, source.get);
}
