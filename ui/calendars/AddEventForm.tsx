import { useId, useState } from "react";
import { translator, type TextKey } from "../foundation/i18n/translate.ts";
import {
  canDeploy,
  draftOf,
  emptyForm,
  withEndDate,
  withStartDate,
  type EventForm,
  type FormKind,
} from "./eventForm.ts";
import type { EventDraft } from "./types.ts";

const KINDS: readonly { kind: FormKind; key: TextKey; icon: string }[] = [
  { kind: "event", key: "event_type_event", icon: "📅" },
  { kind: "task", key: "event_type_task", icon: "📝" },
  { kind: "birthday", key: "event_type_birthday", icon: "🎂" },
];

/** The panel's add form: Event, Task or Birthday, with its day and time. */
export function AddEventForm(props: {
  language: string;
  today: string;
  busy: boolean;
  onDeploy: (draft: EventDraft) => void;
  onAbort: () => void;
}) {
  const t = translator(props.language);
  const id = useId();
  const [form, setForm] = useState<EventForm>(() => emptyForm(props.today));
  const deploy = () => {
    if (!canDeploy(form, props.busy)) return;
    props.onDeploy(draftOf(form));
    setForm(emptyForm(props.today));
  };
  return (
    <form
      aria-label={t("add_event")}
      className="space-y-3 rounded-xl border border-slate-200 p-3 dark:border-slate-700"
      onSubmit={(event) => {
        event.preventDefault();
        deploy();
      }}
    >
      <label className="block space-y-1">
        <span className="sr-only">
          {t(form.kind === "birthday" ? "whose_birthday" : "whats_happening")}
        </span>
        <input
          className="text-field w-full"
          value={form.title}
          placeholder={t(
            form.kind === "birthday" ? "whose_birthday" : "whats_happening",
          )}
          onChange={(event) => setForm({ ...form, title: event.target.value })}
        />
      </label>
      <div
        role="radiogroup"
        aria-label={t("calendar_kind")}
        className="flex gap-2"
      >
        {KINDS.map(({ kind, key, icon }) => (
          <button
            key={kind}
            type="button"
            role="radio"
            aria-checked={form.kind === kind}
            className="btn-secondary aria-checked:border-indigo-500 aria-checked:bg-indigo-50 dark:aria-checked:bg-indigo-950"
            onClick={() => setForm({ ...form, kind })}
          >
            <span aria-hidden="true">{icon}</span> {t(key)}
          </button>
        ))}
      </div>
      <div className="grid grid-cols-2 gap-2">
        <label htmlFor={`${id}-start`} className="space-y-1 text-sm">
          <span className="block">{t("start_date")}</span>
          <input
            id={`${id}-start`}
            type="date"
            className="text-field w-full"
            value={form.startDate}
            onChange={(event) =>
              event.target.value &&
              setForm(withStartDate(form, event.target.value))
            }
          />
        </label>
        <label htmlFor={`${id}-end`} className="space-y-1 text-sm">
          <span className="block">{t("end_date")}</span>
          <input
            id={`${id}-end`}
            type="date"
            className="text-field w-full"
            min={form.startDate}
            value={form.endDate}
            onChange={(event) =>
              event.target.value &&
              setForm(withEndDate(form, event.target.value))
            }
          />
        </label>
      </div>
      {form.kind === "task" ? (
        <label htmlFor={`${id}-time`} className="block space-y-1 text-sm">
          <span className="block">{t("protocol_timing")}</span>
          <input
            id={`${id}-time`}
            type="time"
            className="text-field w-full"
            value={form.time}
            onChange={(event) =>
              event.target.value &&
              setForm({ ...form, time: event.target.value })
            }
          />
        </label>
      ) : null}
      <div className="flex justify-end gap-2">
        <button type="button" className="btn-secondary" onClick={props.onAbort}>
          {t("abort_btn")}
        </button>
        <button
          type="submit"
          className="btn-primary"
          disabled={!canDeploy(form, props.busy)}
        >
          {t("deploy_event")}
        </button>
      </div>
    </form>
  );
}
