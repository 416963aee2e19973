/** How one loaded event reads on screen. */
import { localDateText, localTimeText } from "../foundation/dates/localDate.ts";
import { BIRTHDAY_MARK } from "./birthday.ts";
import { CREATED_HERE } from "./googleCalendarApi.ts";
import type { CalendarEvent } from "./types.ts";

export const BIRTHDAY_PREFIX = "🎂 Birthday: ";
export const TASK_PREFIX = "📝 Task: ";

export type EventKind = "birthday" | "task" | "event";

export function eventKind(event: Pick<CalendarEvent, "summary">): EventKind {
  if (event.summary.includes(BIRTHDAY_MARK)) return "birthday";
  if (event.summary.startsWith(TASK_PREFIX)) return "task";
  return "event";
}

export const KIND_ICONS: Readonly<Record<EventKind, string>> = {
  birthday: "🎂",
  task: "📝",
  event: "📅",
};

/** The local day an event starts on: its own day for all-day events. */
export function localDayOf(event: Pick<CalendarEvent, "start">): string {
  if (event.start.date && !event.start.dateTime) return event.start.date;
  const at = new Date(event.start.dateTime ?? "");
  return Number.isNaN(at.getTime()) ? "" : localDateText(at);
}

/** "HH:MM" local start time, or null for an all-day event. */
export function localStartTime(
  event: Pick<CalendarEvent, "start">,
): string | null {
  if (!event.start.dateTime) return null;
  const at = new Date(event.start.dateTime);
  return Number.isNaN(at.getTime()) ? null : localTimeText(at);
}

export function shownTitle(event: Pick<CalendarEvent, "summary">): string {
  return event.summary.replace(BIRTHDAY_PREFIX, "").replace(TASK_PREFIX, "");
}

/** The "Glimmet Den" tag: made here, and neither a task nor a birthday. */
export function showsGlimmetTag(event: CalendarEvent): boolean {
  return event.isFromGlimmetDen && eventKind(event) === "event";
}

/** The description without the "(Created via Glimmet Den)" note and the breaks before it. */
export function shownDescription(
  event: Pick<CalendarEvent, "description">,
): string {
  return (event.description ?? "")
    .replace(`\n\n${CREATED_HERE}`, "")
    .replace(CREATED_HERE, "")
    .trim();
}

/** The events that start today (local day), in list order. */
export function todaysEvents(
  events: readonly CalendarEvent[],
  today: string,
): CalendarEvent[] {
  return events.filter((event) => localDayOf(event) === today);
}

/** Every loaded event under the local day it starts on (the daily page's week list). */
function eventsByDay(
  events: readonly CalendarEvent[],
): Map<string, CalendarEvent[]> {
  const days = new Map<string, CalendarEvent[]>();
  for (const event of events) {
    const day = localDayOf(event);
    if (!day) continue;
    days.set(day, [...(days.get(day) ?? []), event]);
  }
  return days;
}
