import { useId, useState } from "react";
import { shownText, translator } from "../../foundation/i18n/translate.ts";
import { ageFromDob, ageHint, dobRange } from "./ageRules.ts";

/** "Welcome to Glimmet Den": the date of birth, asked once per account. */
export function AgeDialog(props: {
  initialDob: string | null;
  onVerify: (dob: string) => Promise<string | null>;
  language: string;
  today?: Date;
}) {
  const t = translator(props.language);
  const today = props.today ?? new Date();
  const [dob, setDob] = useState(props.initialDob ?? "");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const age = ageFromDob(dob, today);
  const hint = ageHint(age);
  const range = dobRange(today);
  const ids = { title: useId(), dob: useId(), age: useId(), hint: useId() };

  const submit = async () => {
    setBusy(true);
    try {
      setError(await props.onVerify(dob));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="fixed inset-0 z-50 grid place-items-center bg-black/60 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={ids.title}
        className="card w-full max-w-md space-y-3"
      >
        <p
          id={ids.title}
          className="text-sm font-semibold text-indigo-600 uppercase"
        >
          {t("age_welcome")}
        </p>
        <h2 className="text-xl font-bold">{t("age_verify_title")}</h2>
        <p className="text-sm">{t("age_verify_intro")}</p>
        <form
          className="space-y-3"
          onSubmit={(event) => {
            event.preventDefault();
            if (hint === null && !busy) void submit();
          }}
        >
          <label htmlFor={ids.dob} className="block text-sm font-medium">
            {t("identity_dob")} <span aria-hidden="true">*</span>
            {t("age_required")}
          </label>
          <input
            id={ids.dob}
            type="date"
            required
            min={range.min}
            max={range.max}
            value={dob}
            aria-describedby={ids.hint}
            onChange={(event) => {
              setDob(event.target.value);
              setError(null);
            }}
            className="w-full rounded border px-2 py-1 text-slate-900"
          />
          <p className="text-xs">{t("age_dob_note")}</p>
          <label htmlFor={ids.age} className="block text-sm font-medium">
            {t("age_calculated")}
          </label>
          <input
            id={ids.age}
            readOnly
            placeholder={t("age_calculated_placeholder")}
            value={age === null ? "" : String(age)}
            className="w-full rounded border px-2 py-1 text-slate-900"
          />
          <p id={ids.hint} role="alert" className="text-sm text-red-600">
            {error
              ? shownText(error, props.language)
              : dob && hint
                ? t(hint)
                : null}
          </p>
          <button
            type="submit"
            className="btn-primary w-full disabled:opacity-60"
            disabled={hint !== null || busy}
          >
            {t("age_verify_enter")}
          </button>
        </form>
      </div>
    </div>
  );
}
