import { translator } from "../foundation/i18n/translate.ts";
import { Modal, Spinner } from "./Modal.tsx";
import type { CalendarViewProps } from "./useCalendar.ts";

/** "Choose Calendars": which linked accounts receive the waiting event. */
export function ChooseCalendarsDialog({
  store,
  state,
  language,
}: CalendarViewProps) {
  const t = translator(language);
  const chooser = state.chooser;
  if (!chooser) return null;
  return (
    <Modal
      layer="dialog"
      labelledBy="choose-calendars-title"
      describedBy="choose-calendars-desc"
      onClose={store.cancelChoice}
    >
      <h2 id="choose-calendars-title" className="text-lg font-bold">
        Choose Calendars
      </h2>
      <p
        id="choose-calendars-desc"
        className="text-sm text-slate-600 dark:text-slate-300"
      >
        Select which connected accounts should receive this event.
      </p>
      <ul className="space-y-2">
        {state.accounts.map((account) => (
          <li key={account.id}>
            <label className="flex items-center justify-between gap-3 rounded-xl border border-slate-200 p-3 dark:border-slate-700">
              <span>
                <span className="block font-medium break-all">
                  {account.email}
                </span>
                <span className="block text-xs text-slate-500 dark:text-slate-400">
                  Google
                </span>
              </span>
              <input
                type="checkbox"
                role="switch"
                className="h-5 w-5 accent-indigo-600"
                checked={chooser.selected.includes(account.id)}
                onChange={() => store.toggleChoice(account.id)}
              />
            </label>
          </li>
        ))}
      </ul>
      <div className="flex justify-end gap-3">
        <button
          type="button"
          className="btn-secondary"
          onClick={store.cancelChoice}
        >
          {t("cancel_btn")}
        </button>
        <button
          type="button"
          className="btn-primary"
          disabled={chooser.selected.length === 0 || state.busy}
          onClick={() => void store.confirmChoice()}
        >
          {state.busy ? <Spinner /> : null} Confirm Add
        </button>
      </div>
    </Modal>
  );
}
