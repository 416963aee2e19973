/**
 * Calendar linking's build-time settings (VITE_ variables), next to the
 * foundation's deployment settings: where Google's OAuth consent page and
 * the Calendar API answer, and the client id used until the API service's
 * configuration names one.
 */
import { deploymentSettings } from "../foundation/settings/deployment.ts";

export interface CalendarSettings {
  /** Base of Google's OAuth 2.0 consent page (path /o/oauth2/v2/auth). */
  readonly oauthUrl: string;
  /** Base of the Google Calendar API (path /calendar/v3/...). */
  readonly calendarApiUrl: string;
  /** The built-in OAuth client id; the configuration answer replaces it. */
  readonly builtInClientId: string;
}

type Env = Readonly<Record<string, unknown>>;

export function readCalendarSettings(
  env: Env,
  builtInClientId: string,
): CalendarSettings {
  const base = (name: string, fallback: string): string => {
    const value = env[`VITE_${name}`];
    const text = typeof value === "string" ? value.trim() : "";
    return (/^https?:\/\/\S+$/i.test(text) ? text : fallback).replace(
      /\/+$/,
      "",
    );
  };
  return {
    oauthUrl: base("GOOGLE_OAUTH_URL", "https://accounts.google.com"),
    calendarApiUrl: base(
      "GOOGLE_CALENDAR_API_URL",
      "https://www.googleapis.com",
    ),
    builtInClientId,
  };
}

export const calendarSettings: CalendarSettings = readCalendarSettings(
  import.meta.env as Env,
  deploymentSettings.googleCalendarClientId,
);
