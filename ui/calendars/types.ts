/** The records of linked calendars. */

export const MAX_ACCOUNTS = 5;

/** One linked Google account. The token lives in memory only. */
export interface LinkedAccount {
  readonly id: string;
  readonly email: string;
  readonly provider: "google";
  readonly token?: string;
}

/** Google's start or end of an event: a time for timed events, a day for all-day ones. */
export interface GoogleTime {
  readonly dateTime?: string;
  readonly date?: string;
  readonly timeZone?: string;
}

/** One event loaded from a linked calendar (texts already plain). */
export interface CalendarEvent {
  readonly id: string;
  readonly summary: string;
  readonly description?: string;
  readonly start: GoogleTime;
  readonly end: GoogleTime;
  readonly provider: "google";
  readonly accountId: string;
  readonly accountEmail: string;
  readonly isFromGlimmetDen: boolean;
}

/** An event to create: a local day and time, or neither (then: now). */
export interface EventDraft {
  readonly title: string;
  readonly description: string;
  readonly date?: string;
  readonly time?: string;
}

export interface DeleteTarget {
  readonly id: string;
  readonly accountId: string;
  readonly summary: string;
}

/** The "Choose Calendars" dialog: the event waiting and the chosen accounts. */
export interface ChooserState {
  readonly draft: EventDraft;
  readonly selected: readonly string[];
}

export interface CalendarState {
  /** The device toggle "Sync Calendar". */
  readonly enabled: boolean;
  readonly accounts: readonly LinkedAccount[];
  /** Ids of accounts that were refused or hold no token. */
  readonly failed: ReadonlySet<string>;
  readonly events: readonly CalendarEvent[];
  readonly busy: boolean;
  readonly syncAttempted: boolean;
  /** The user id whose list is shown; null for guests and signed-out pages. */
  readonly listOwner: string | null;
  /** The user id for which a consent window is open. */
  readonly pendingOwner: string | null;
  readonly clientId: string;
  readonly chooser: ChooserState | null;
  readonly deleteTarget: DeleteTarget | null;
  /** The birthday quote while the celebration shows. */
  readonly birthdayQuote: string | null;
  readonly birthdayTriggered: boolean;
}
