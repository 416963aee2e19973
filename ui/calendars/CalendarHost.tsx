import { useEffect } from "react";
import { BirthdayOverlay } from "./BirthdayOverlay.tsx";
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
