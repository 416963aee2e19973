import { useState } from "react";
import { fill, translator } from "../foundation/i18n/translate.ts";
import { CalendarPanel } from "./CalendarPanel.tsx";
import type { CalendarStore } from "./calendarStore.ts";
import { Modal, Spinner } from "./Modal.tsx";
import { MAX_ACCOUNTS } from "./types.ts";
import { useCalendarState } from "./useCalendar.ts";

/**
 * Settings, general tab: "Calendar Synchronization" with the "Sync Calendar"
 * toggle, the linked accounts and the tiles that link more.
 */
export function CalendarSyncCard({
  store,
  language,
}: {
  store: CalendarStore;
  language: string;
}) {
  const t = translator(language);
  const state = useCalendarState(store);
  const [listOpen, setListOpen] = useState(false);
  const [panelOpen, setPanelOpen] = useState(false);
  const full = state.accounts.length >= MAX_ACCOUNTS;
  // Guests keep no calendars: the card shows for members only.
  if (state.listOwner === null) return null;
  return (
    <fieldset className="card space-y-4" aria-label={t("calendar_sync_title")}>
      <legend className="px-1 text-sm font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">
        {t("calendar_sync_title")}
      </legend>
      <label className="flex items-start justify-between gap-4">
        <span>
          <span className="block font-medium">{t("sync_calendar")}</span>
          <span className="block text-sm text-slate-500 dark:text-slate-400">
            {t("sync_calendar_desc")}
          </span>
        </span>
        <input
          type="checkbox"
          role="switch"
          className="mt-1 h-5 w-5 accent-indigo-600"
          checked={state.enabled}
          onChange={(event) => store.setEnabled(event.target.checked)}
        />
      </label>
      {state.enabled ? (
        <>
          <div className="flex flex-wrap gap-2">
            <button
              type="button"
              className="btn-secondary"
              aria-expanded={listOpen}
              aria-controls="synced-accounts"
              onClick={() => setListOpen(!listOpen)}
            >
              {t(listOpen ? "hide" : "view")} {t("synced_accounts")}
            </button>
            <button
              type="button"
              className="btn-secondary"
              onClick={() => setPanelOpen(true)}
            >
              📅 {t("your_calendar_events")}
            </button>
          </div>
          {listOpen ? (
            <section
              id="synced-accounts"
              aria-labelledby="synced-accounts-title"
              className="space-y-2"
            >
              <h4 id="synced-accounts-title" className="font-semibold">
                {fill(t("currently_synced_accounts"), {
                  n: state.accounts.length,
                })}
              </h4>
              {state.accounts.length === 0 ? (
                <p className="text-sm text-slate-500 dark:text-slate-400">
                  {t("no_accounts_synced")}
                </p>
              ) : (
                <ul className="space-y-2">
                  {state.accounts.map((account) => {
                    const failed = state.failed.has(account.id);
                    return (
                      <li
                        key={account.id}
                        data-linked-account={account.email}
                        className="flex flex-wrap items-center gap-2 rounded-xl border border-slate-200 p-3 dark:border-slate-700"
                      >
                        <span className="min-w-0 flex-1">
                          <span className="block font-medium break-all">
                            {account.email}
                          </span>
                          <span className="block text-xs text-slate-500 dark:text-slate-400">
                            Google
                          </span>
                        </span>
                        {failed ? (
                          <>
                            <span className="rounded-full bg-amber-100 px-2 py-0.5 text-xs font-semibold text-amber-900 dark:bg-amber-900 dark:text-amber-100">
                              {t("expired")}
                            </span>
                            <button
                              type="button"
                              className="btn-secondary"
                              disabled={state.busy}
                              aria-label={`${t("reconnect")} ${account.email}`}
                              onClick={() => store.reconnect(account.id)}
                            >
                              {t("reconnect")}
                            </button>
                          </>
                        ) : null}
                        <button
                          type="button"
                          className="btn-secondary"
                          aria-label={fill(t("calendar_remove_account"), {
                            email: account.email,
                          })}
                          onClick={() => store.remove(account.id)}
                        >
                          ✕
                        </button>
                      </li>
                    );
                  })}
                </ul>
              )}
            </section>
          ) : null}
          <div className="grid gap-2 sm:grid-cols-2">
            <button
              type="button"
              className="choice-card"
              disabled={full || state.busy}
              aria-busy={state.busy}
              onClick={store.link}
            >
              <span className="font-semibold">
                {state.busy ? <Spinner /> : <span aria-hidden="true">📅</span>}{" "}
                {t("google_calendar")}
              </span>
              <span className="text-sm text-slate-500 dark:text-slate-400">
                {t("sync_google_desc")}
              </span>
            </button>
            <button type="button" className="choice-card opacity-60" disabled>
              <span className="font-semibold">
                <span aria-hidden="true">📨</span> {t("microsoft_outlook")}{" "}
                <span className="rounded-full bg-slate-200 px-2 py-0.5 text-xs dark:bg-slate-700">
                  {t("outlook_integration_dev")}
                </span>
              </span>
              <span className="text-sm text-slate-500 dark:text-slate-400">
                {t("outlook_desc")}
              </span>
            </button>
          </div>
        </>
      ) : null}
      {panelOpen && state.enabled ? (
        <Modal
          layer="panel"
          labelledBy="calendar-panel-title"
          onClose={() => setPanelOpen(false)}
          className="card w-full max-w-xl space-y-4"
        >
          <CalendarPanel store={store} state={state} language={language} />
          <div className="flex justify-end">
            <button
              type="button"
              className="btn-secondary"
              onClick={() => setPanelOpen(false)}
            >
              {t("btn_back")}
            </button>
          </div>
        </Modal>
      ) : null}
    </fieldset>
  );
}
