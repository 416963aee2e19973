import { useSyncExternalStore } from "react";
import type { CalendarStore } from "./calendarStore.ts";
import type { CalendarState } from "./types.ts";

/** The calendar state, re-rendering on every change. */
export function useCalendarState(store: CalendarStore): CalendarState {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
