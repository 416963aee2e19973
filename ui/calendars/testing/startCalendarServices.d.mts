export interface GoogleEventTime {
  readonly dateTime?: string;
  readonly date?: string;
}

export interface FakeGoogleEvent {
  readonly id: string;
  readonly summary: string;
  readonly description?: string;
  readonly start: GoogleEventTime;
  readonly end: GoogleEventTime;
}

export interface CalendarServices {
  /** The API service (with the embedded account service under /cloud). */
  readonly url: string;
  /** The fakes' printed settings: GOOGLE_OAUTH_URL, GOOGLE_CALENDAR_API_URL, ... */
  readonly google: Readonly<Record<string, string>>;
  serverLog(): string;
  /** Who approves the next consents. */
  consentAs(email: string, sub?: string, name?: string): Promise<unknown>;
  /** The next consents are declined (error=access_denied). */
  decline(): Promise<unknown>;
  addEvent(
    email: string,
    event: {
      summary: string;
      description?: string;
      start: GoogleEventTime;
      end: GoogleEventTime;
    },
  ): Promise<string>;
  eventsOf(email: string): Promise<FakeGoogleEvent[]>;
  /** Every token the account holds now answers `status`. */
  failTokensOf(email: string, status: number): Promise<unknown>;
  heal(): Promise<unknown>;
  delay(ms: number): Promise<unknown>;
  calendarRequests(): Promise<
    { method: string; path: string; target: string; origin: string }[]
  >;
  stop(): Promise<void>;
}

export function startCalendarServices(options?: {
  staticDir?: string;
  serverEnv?: Record<string, string>;
  /** Runs once the fakes' settings are known, before the API service starts. */
  beforeServer?: (google: Readonly<Record<string, string>>) => Promise<void>;
}): Promise<CalendarServices>;
