/** The add-event form's rules, apart from its markup. */
import type { EventDraft } from "./types.ts";
import { BIRTHDAY_PREFIX, TASK_PREFIX } from "./eventDisplay.ts";

export type FormKind = "event" | "task" | "birthday";

export interface EventForm {
  readonly kind: FormKind;
  readonly title: string;
  readonly startDate: string;
  readonly endDate: string;
  readonly time: string;
}

export const DEFAULT_TIME = "12:00";

export function emptyForm(today: string): EventForm {
  return {
    kind: "event",
    title: "",
    startDate: today,
    endDate: today,
    time: DEFAULT_TIME,
  };
}

/** A new start date; an end before it moves along. */
export function withStartDate(form: EventForm, startDate: string): EventForm {
  return {
    ...form,
    startDate,
    endDate: form.endDate < startDate ? startDate : form.endDate,
  };
}

/** A new end date, kept no earlier than the start. */
export function withEndDate(form: EventForm, endDate: string): EventForm {
  return {
    ...form,
    endDate: endDate < form.startDate ? form.startDate : endDate,
  };
}

export const canDeploy = (form: EventForm, busy: boolean): boolean =>
  form.title.trim() !== "" && !busy;

/** The event the form deploys: titled and described by its kind. */
export function draftOf(form: EventForm): EventDraft {
  const title = form.title.trim();
  const summary =
    form.kind === "birthday"
      ? `${BIRTHDAY_PREFIX}${title}`
      : form.kind === "task"
        ? `${TASK_PREFIX}${title}`
        : title;
  return {
    title: summary,
    description: `Created via Glimmet Den. Type: ${form.kind}`,
    date: form.startDate,
    time: form.time,
  };
}
