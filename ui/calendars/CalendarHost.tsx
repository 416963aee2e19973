import { useEffect, useMemo, type ReactNode } from "react";
import { BirthdayOverlay } from "./BirthdayOverlay.tsx";
import { CalendarPanel } from "./CalendarPanel.tsx";
import { localDayOf } from "./eventDisplay.ts";
import type { EventDraft } from "./types.ts";
import { ChooseCalendarsDialog } from "./ChooseCalendarsDialog.tsx";
import { DeleteEventDialog } from "./DeleteEventDialog.tsx";
import { pageCalendars } from "./pageCalendars.ts";
import { CalendarSyncCard } from "./CalendarSyncCard.tsx";
import { useCalendarState } from "./useCalendar.ts";

let configRequested = false;

/**
 * What linked calendars keep on screen wherever the member is: the dialogs
 * their operations open and the birthday celebration. Mounted once the
 * workspace shows; it also loads the Google configuration, after the first
 * render rather than before it.
 */
export default function CalendarHost({ language }: { language: string }) {
  const store = pageCalendars();
  const state = useCalendarState(store);
  useEffect(() => {
    if (configRequested) return;
    configRequested = true;
    void store.loadConfig();
  }, [store]);
  return (
    <>
      <ChooseCalendarsDialog store={store} state={state} language={language} />
      <DeleteEventDialog store={store} state={state} language={language} />
      {state.birthdayQuote ? (
        <BirthdayOverlay
          quote={state.birthdayQuote}
          language={language}
          onClose={store.dismissBirthday}
        />
      ) : null}
    </>
  );
}

/** The settings card over the page's store (a lazy chunk of its own). */
export function CalendarSettings({ language }: { language: string }) {
  return <CalendarSyncCard store={pageCalendars()} language={language} />;
}

/** What the daily page shows of the linked calendars. */
export interface DailyCalendarView {
  /** Every loaded event with its local day. */
  readonly events: readonly { readonly day: string; readonly title: string }[];
  addEvent(draft: EventDraft): void;
  /** "Your Calendar Events", to place on the page. */
  readonly panel: ReactNode;
}

/**
 * The daily page's calendar pieces over the page's store, handed to
 * `children`; loaded from this chunk so the page shares no calendar code.
 */
export function DailyCalendar({
  language,
  children,
}: {
  language: string;
  children: (view: DailyCalendarView) => ReactNode;
}) {
  const store = pageCalendars();
  const state = useCalendarState(store);
  const events = useMemo(
    () => state.events.map((e) => ({ day: localDayOf(e), title: e.summary })),
    [state.events],
  );
  return children({
    events,
    addEvent: (draft) => void store.addEvent(draft),
    panel: (
      <CalendarPanel
        store={store}
        state={state}
        language={language}
        headingLevel={3}
      />
    ),
  });
}
