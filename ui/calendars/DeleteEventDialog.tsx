import { translator } from "../foundation/i18n/translate.ts";
import { Modal } from "./Modal.tsx";
import type { CalendarViewProps } from "./useCalendar.ts";

/** "Delete Event?": the confirmation before an event is deleted from its calendar. */
export function DeleteEventDialog({
  store,
  state,
  language,
}: CalendarViewProps) {
  const t = translator(language);
  const target = state.deleteTarget;
  if (!target) return null;
  return (
    <Modal
      role="alertdialog"
      layer="dialog"
      labelledBy="delete-event-title"
      describedBy="delete-event-desc"
      onClose={store.cancelDelete}
    >
      <h2 id="delete-event-title" className="text-lg font-bold">
        Delete Event?
      </h2>
      <p
        id="delete-event-desc"
        className="text-sm text-slate-600 dark:text-slate-300"
      >
        Are you sure you want to delete "{target.summary}"? This action cannot
        be undone.
      </p>
      <div className="flex justify-end gap-3">
        <button
          type="button"
          className="btn-secondary"
          data-autofocus
          onClick={store.cancelDelete}
        >
          {t("cancel_btn")}
        </button>
        <button
          type="button"
          className="btn-primary bg-rose-600 hover:bg-rose-500"
          onClick={() => void store.confirmDelete()}
        >
          {t("btn_delete")}
        </button>
      </div>
    </Modal>
  );
}
