/**
 * Linked calendars. The shell loads `CalendarHost` (dialogs, celebration,
 * configuration) and `CalendarSettings` (the general tab's card) lazily;
 * the daily page places `CalendarPanel` with the page's store.
 */
export { calendarDiagnostics } from "./diagnostics.ts";
export { pageCalendars } from "./pageCalendars.ts";
