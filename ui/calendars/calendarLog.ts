/**
 * Where linked calendars write their diagnostic lines: the system log when
 * the page has one, else the console. Lines name accounts by e-mail and
 * tokens only by their length.
 */
export type CalendarLogLevel = "info" | "warn" | "err";

export type CalendarLog = (
  level: CalendarLogLevel,
  text: string,
  sensitive?: boolean,
) => void;

const consoleCalendarLog: CalendarLog = (level, text) => {
  if (level === "err") console.error(text);
  else if (level === "warn") console.warn(text);
  else console.info(text);
};
