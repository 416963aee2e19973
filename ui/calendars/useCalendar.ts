import { useSyncExternalStore } from "react";
import type { CalendarStore } from "./calendarStore.ts";
import type { CalendarState } from "./types.ts";

/** The calendar state, re-rendering on every change. */
export function useCalendarState(store: CalendarStore): CalendarState {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}

/** What a calendar view is drawn from: the store it acts on, its state and the language. */
export interface CalendarViewProps {
  readonly store: CalendarStore;
  readonly state: CalendarState;
  readonly language: string;
}
