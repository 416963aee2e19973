/**
 * Linked calendars. The shell loads `CalendarHost` (dialogs, celebration,
 * configuration) and `CalendarSettings` (the general tab's card) lazily;
 * the daily page places `CalendarPanel` with the page's store.
 */
export { CalendarPanel } from "./CalendarPanel.tsx";
export { CalendarSyncCard } from "./CalendarSyncCard.tsx";
export { createCalendarStore, type CalendarStore } from "./calendarStore.ts";
export { calendarDiagnostics } from "./diagnostics.ts";
export { eventsByDay, localDayOf } from "./eventDisplay.ts";
export { pageCalendars } from "./pageCalendars.ts";
export type { CalendarEvent, CalendarState, EventDraft } from "./types.ts";
export { useCalendarState } from "./useCalendar.ts";
