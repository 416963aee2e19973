import { useId } from "react";
import { translate } from "../foundation/i18n/translate.ts";
import { describedBy, FieldNote } from "./FieldNote.tsx";
import { FIELD } from "./PasswordInput.tsx";

/** The "Email Address" field with its refusal below it. */
export function EmailInput(props: {
  value: string;
  onChange: (value: string) => void;
  error: string | null;
  language: string;
}) {
  const ids = { field: useId(), note: useId() };
  return (
    <div>
      <label className="block text-sm font-medium" htmlFor={ids.field}>
        {translate("signin_email", props.language)}
      </label>
      <input
        id={ids.field}
        className={`mt-1 ${FIELD}`}
        type="email"
        name="email"
        required
        autoComplete="email"
        value={props.value}
        onChange={(event) => props.onChange(event.target.value)}
        {...describedBy(ids.note, props.error)}
      />
      <FieldNote id={ids.note} text={props.error} />
    </div>
  );
}
