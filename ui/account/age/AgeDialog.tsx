import { useId, useState } from "react";
import { ageFromDob, ageHint, dobRange } from "./ageRules.ts";

/** "Welcome to Glimmet Den": the date of birth, asked once per account. */
export function AgeDialog(props: {
  initialDob: string | null;
  onVerify: (dob: string) => Promise<string | null>;
  today?: Date;
}) {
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
          Welcome to Glimmet Den
        </p>
        <h2 className="text-xl font-bold">Let’s verify your age</h2>
        <p className="text-sm">
          Glimmet Den requires age verification to ensure a safe environment
          (minimum age 10). This step is required once and saved permanently to
          your profile.
        </p>
        <form
          className="space-y-3"
          onSubmit={(event) => {
            event.preventDefault();
            if (hint === null && !busy) void submit();
          }}
        >
          <label htmlFor={ids.dob} className="block text-sm font-medium">
            Date of Birth <span aria-hidden="true">*</span>(required)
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
          <p className="text-xs">
            DOB is the verification source and calculates your age below.
          </p>
          <label htmlFor={ids.age} className="block text-sm font-medium">
            Calculated Age
          </label>
          <input
            id={ids.age}
            readOnly
            placeholder="Calculated from Date of Birth"
            value={age === null ? "" : String(age)}
            className="w-full rounded border px-2 py-1 text-slate-900"
          />
          <p id={ids.hint} role="alert" className="text-sm text-red-600">
            {error ?? (dob ? hint : null)}
          </p>
          <button
            type="submit"
            className="btn-primary w-full disabled:opacity-60"
            disabled={hint !== null || busy}
          >
            Verify &amp; Enter Glimmet Den
          </button>
        </form>
      </div>
    </div>
  );
}
