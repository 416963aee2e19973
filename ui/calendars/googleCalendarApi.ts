/**
 * The Google Calendar API as calendar linking speaks it: always the primary
 * calendar; list, create and delete; answers read defensively, since they
 * come from outside.
 */
import { addLocalDays } from "../foundation/dates/localDate.ts";
import { plainText } from "./plainText.ts";
import type {
  CalendarEvent,
  EventDraft,
  GoogleTime,
  LinkedAccount,
} from "./types.ts";

export const EVENTS_PATH = "/calendar/v3/calendars/primary/events";
export const CREATED_HERE = "(Created via Glimmet Den)";
export const SIGNATURE = "Glimmet Den Signature";
export const CREATED_SUFFIX = `\n\n${CREATED_HERE} [${SIGNATURE}: Deploy-Alpha]`;
export const EVENT_MINUTES = 30;

/** The listed window: from the last Sunday, 00:00 local time, two weeks on. */
export function listWindow(now: Date): { timeMin: Date; timeMax: Date } {
  const sunday = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  sunday.setDate(sunday.getDate() - sunday.getDay());
  return { timeMin: sunday, timeMax: addLocalDays(sunday, 14) };
}

export function listUrl(base: string, now: Date): string {
  const { timeMin, timeMax } = listWindow(now);
  const query = new URLSearchParams({
    timeMin: timeMin.toISOString(),
    timeMax: timeMax.toISOString(),
    singleEvents: "true",
    orderBy: "startTime",
  });
  return `${base}${EVENTS_PATH}?${query.toString()}`;
}

export const createUrl = (base: string): string => `${base}${EVENTS_PATH}`;

export const deleteUrl = (base: string, eventId: string): string =>
  `${base}${EVENTS_PATH}/${encodeURIComponent(eventId)}`;

/** Start and end of a new event: the draft's local day and time, else now; 30 minutes long. */
export function eventTimes(
  draft: EventDraft,
  now: Date,
  atLocal: (day: string, time: string) => Date | undefined,
): { start: Date; end: Date } {
  const given =
    draft.date && draft.time ? atLocal(draft.date, draft.time) : undefined;
  const start = given ?? now;
  return { start, end: new Date(start.getTime() + EVENT_MINUTES * 60_000) };
}

export function createBody(
  draft: EventDraft,
  times: { start: Date; end: Date },
): string {
  return JSON.stringify({
    summary: draft.title,
    description: `${draft.description}${CREATED_SUFFIX}`,
    start: { dateTime: times.start.toISOString() },
    end: { dateTime: times.end.toISOString() },
  });
}

const text = (value: unknown): string | undefined =>
  typeof value === "string" ? value : undefined;

function googleTime(value: unknown): GoogleTime | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const record = value as Record<string, unknown>;
  const dateTime = text(record["dateTime"]);
  const date = text(record["date"]);
  if (dateTime === undefined && date === undefined) return undefined;
  const timeZone = text(record["timeZone"]);
  return {
    ...(dateTime !== undefined ? { dateTime } : {}),
    ...(date !== undefined ? { date } : {}),
    ...(timeZone !== undefined ? { timeZone } : {}),
  };
}

/** The events of a list answer, each checked on its own; others are skipped. */
export function eventsOf(
  answer: unknown,
  account: Pick<LinkedAccount, "id" | "email">,
): CalendarEvent[] {
  const items =
    typeof answer === "object" && answer !== null
      ? (answer as Record<string, unknown>)["items"]
      : undefined;
  if (!Array.isArray(items)) return [];
  const events: CalendarEvent[] = [];
  for (const item of items) {
    if (typeof item !== "object" || item === null) continue;
    const record = item as Record<string, unknown>;
    const id = text(record["id"]);
    const start = googleTime(record["start"]);
    if (!id || !start) continue;
    const summary = plainText(text(record["summary"]) ?? "");
    const raw = text(record["description"]);
    const description = raw === undefined ? undefined : plainText(raw);
    events.push({
      id,
      summary,
      ...(description !== undefined ? { description } : {}),
      start,
      end: googleTime(record["end"]) ?? start,
      provider: "google",
      accountId: account.id,
      accountEmail: account.email,
      isFromGlimmetDen:
        description !== undefined &&
        (description.includes(CREATED_HERE) || description.includes(SIGNATURE)),
    });
  }
  return events;
}

/** Milliseconds of an event's start for sorting: its time, else its local day, else the epoch. */
export function startMillis(
  start: GoogleTime,
  atLocal: (day: string) => Date | undefined,
): number {
  if (start.dateTime) {
    const at = Date.parse(start.dateTime);
    if (Number.isFinite(at)) return at;
  }
  if (start.date) return atLocal(start.date)?.getTime() ?? 0;
  return 0;
}

/**
 * Google's own error object ({"error": {"code", "message", "status"}}), or
 * undefined when the answer carries none. A relay's or proxy's error text
 * ({"error": "..."}) is not Google's and does not count.
 */
export function googleError(
  body: unknown,
): { message?: string; status?: string } | undefined {
  if (typeof body !== "object" || body === null) return undefined;
  const error = (body as Record<string, unknown>)["error"];
  if (typeof error !== "object" || error === null || Array.isArray(error))
    return undefined;
  const record = error as Record<string, unknown>;
  const message = text(record["message"]);
  const status = text(record["status"]);
  return {
    ...(message ? { message } : {}),
    ...(status ? { status } : {}),
  };
}
