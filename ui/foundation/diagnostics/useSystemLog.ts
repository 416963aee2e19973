import { useSyncExternalStore } from "react";
import type { SystemLog, SystemLogState } from "./systemLog.ts";

/** The log's state; only the component that calls this re-renders on entries. */
export function useSystemLog(log: SystemLog): SystemLogState {
  return useSyncExternalStore(
    (listener) => log.subscribe(listener),
    () => log.get(),
  );
}
