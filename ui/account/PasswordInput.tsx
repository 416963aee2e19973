import { useId, useState } from "react";
import { fill, translator } from "../foundation/i18n/translate.ts";
import { describedBy, FieldNote } from "./FieldNote.tsx";

export const FIELD =
  "w-full rounded-lg border border-slate-300 bg-white px-3 py-2 aria-invalid:border-red-500 dark:border-slate-700 dark:bg-slate-900";

/** A password field with its label, a show/hide toggle and its refusal. */
export function PasswordInput(props: {
  label: string;
  language: string;
  value: string;
  onChange: (value: string) => void;
  autoComplete: "new-password" | "current-password";
  minLength?: number;
  error: string | null;
  name?: string;
}) {
  const t = translator(props.language);
  const ids = { field: useId(), note: useId() };
  const [shown, setShown] = useState(false);
  return (
    <div>
      <label className="block text-sm font-medium" htmlFor={ids.field}>
        {props.label}
      </label>
      <div className="mt-1 flex gap-2">
        <input
          id={ids.field}
          className={FIELD}
          type={shown ? "text" : "password"}
          name={props.name ?? "password"}
          required
          {...(props.minLength ? { minLength: props.minLength } : {})}
          autoComplete={props.autoComplete}
          value={props.value}
          onChange={(event) => props.onChange(event.target.value)}
          {...describedBy(ids.note, props.error)}
        />
        <button
          type="button"
          className="btn-secondary"
          aria-pressed={shown}
          aria-label={fill(
            t(
              shown
                ? "signin_password_hide_label"
                : "signin_password_show_label",
            ),
            { label: props.label },
          )}
          onClick={() => setShown((now) => !now)}
        >
          {shown ? t("signin_password_hide") : t("signin_password_show")}
        </button>
      </div>
      <FieldNote id={ids.note} text={props.error} />
    </div>
  );
}
