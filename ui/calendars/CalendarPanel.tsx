import { useState } from "react";
import { useGrowingWindow } from "../foundation/lists/useGrowingWindow.ts";
import { localDateText } from "../foundation/dates/localDate.ts";
import { translator } from "../foundation/i18n/translate.ts";
import { AddEventForm } from "./AddEventForm.tsx";
import {
  eventKind,
  KIND_ICONS,
  localStartTime,
  shownDescription,
  shownTitle,
  showsGlimmetTag,
  todaysEvents,
} from "./eventDisplay.ts";
import type { CalendarEvent } from "./types.ts";
import "./calendars.css";
import type { CalendarViewProps } from "./useCalendar.ts";
import { useBackStep } from "../foundation/platform/backButton.ts";

/**
 * "Your Calendar Events": today's events of every linked calendar, the add
 * form, and the way to link a first account. The daily page places it; the
 * settings card opens it on its own.
 */
export function CalendarPanel({
  store,
  state,
  language,
  now = () => new Date(),
  headingLevel = 2,
}: CalendarViewProps & {
  now?: () => Date;
  headingLevel?: 2 | 3;
}) {
  const t = translator(language);
  const [adding, setAdding] = useState(false);
  useBackStep("calendarInput", () => adding && (setAdding(false), true));
  const today = localDateText(now());
  const linked = state.accounts.length > 0;
  const events = todaysEvents(state.events, today);
  const rows = useGrowingWindow(events.length);
  const Heading = headingLevel === 2 ? "h2" : "h3";
  return (
    <section aria-labelledby="calendar-panel-title" className="space-y-4">
      <div className="flex items-center justify-between gap-3">
        <Heading id="calendar-panel-title" className="text-lg font-bold">
          {t("your_calendar_events")}
        </Heading>
        {linked ? (
          <button
            type="button"
            className="btn-secondary"
            aria-expanded={adding}
            onClick={() => setAdding(!adding)}
          >
            {t(adding ? "cancel_btn" : "add_event")}
          </button>
        ) : null}
      </div>
      {linked && adding ? (
        <AddEventForm
          language={language}
          today={today}
          busy={state.busy}
          onAbort={() => setAdding(false)}
          onDeploy={(draft) => {
            setAdding(false);
            void store.addEvent(draft);
          }}
        />
      ) : null}
      {!linked ? (
        <div className="space-y-3 text-center">
          <p className="text-sm text-slate-600 dark:text-slate-300">
            {t("authorize_calendar_access")}
          </p>
          <button
            type="button"
            className="btn-primary"
            disabled={state.busy}
            onClick={store.link}
          >
            {t("authorize_google_sync")}
          </button>
        </div>
      ) : events.length === 0 ? (
        <div className="text-center text-sm text-slate-600 dark:text-slate-300">
          <p>{t("no_events_today")}</p>
          <p>{t("manifest_chaos_prompt")}</p>
        </div>
      ) : (
        <>
          {events.some((e) => eventKind(e) === "birthday") ? (
            <div
              role="status"
              className="rounded-xl border border-pink-300 bg-pink-50 p-3 text-sm text-pink-900 dark:border-pink-700 dark:bg-pink-950 dark:text-pink-100"
            >
              <p className="font-semibold">{t("birthday_system_alert")}</p>
              <p>{t("birthday_alert_subtitle")}</p>
            </div>
          ) : null}
          <ul aria-label={t("your_calendar_events")} className="space-y-2">
            {events.slice(0, rows.limit).map((event) => (
              <EventRow
                key={`${event.accountId}/${event.id}`}
                event={event}
                allDay={t("all_day")}
                deleteLabel={t("btn_delete")}
                onDelete={() =>
                  store.requestDelete({
                    id: event.id,
                    accountId: event.accountId,
                    summary: event.summary,
                  })
                }
              />
            ))}
            {rows.more ? (
              <li ref={rows.marker} aria-hidden="true" className="h-px" />
            ) : null}
          </ul>
        </>
      )}
    </section>
  );
}

function EventRow(props: {
  event: CalendarEvent;
  allDay: string;
  deleteLabel: string;
  onDelete: () => void;
}) {
  const { event } = props;
  const title = shownTitle(event);
  const description = shownDescription(event);
  return (
    <li
      data-calendar-event={event.id}
      className="calendar-event-row flex items-start gap-3 rounded-xl border border-slate-200 p-3 dark:border-slate-700"
    >
      <span aria-hidden="true" className="text-xl">
        {KIND_ICONS[eventKind(event)]}
      </span>
      <div className="min-w-0 flex-1 space-y-1">
        <p className="font-semibold break-words">
          {title}
          {showsGlimmetTag(event) ? (
            <span className="ml-2 rounded-full bg-indigo-100 px-2 py-0.5 text-xs text-indigo-800 dark:bg-indigo-900 dark:text-indigo-100">
              Glimmet Den
            </span>
          ) : null}
        </p>
        <p className="text-xs text-slate-500 dark:text-slate-400">
          {localStartTime(event) ?? props.allDay} • {event.accountEmail}
        </p>
        {description ? (
          <p className="text-sm whitespace-pre-line text-slate-700 dark:text-slate-300">
            {description}
          </p>
        ) : null}
      </div>
      <button
        type="button"
        className="btn-secondary"
        aria-label={`${props.deleteLabel} ${title}`}
        onClick={props.onDelete}
      >
        🗑️
      </button>
    </li>
  );
}
