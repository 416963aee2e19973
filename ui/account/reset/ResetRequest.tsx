import { useId, useState, type FormEvent } from "react";
import { EmailInput } from "../EmailInput.tsx";
import type { ResetOutcome } from "./passwordReset.ts";

/**
 * "Forgot password?" on the login form: the address to mail a reset link
 * to. The answer reads the same whether or not an account uses it.
 */
export function ResetRequest(props: {
  initialEmail: string;
  request: (email: string) => Promise<ResetOutcome>;
  onBack: () => void;
}) {
  const titleId = useId();
  const [email, setEmail] = useState(props.initialEmail);
  const [sending, setSending] = useState(false);
  const [outcome, setOutcome] = useState<ResetOutcome | null>(null);
  const fieldError =
    outcome?.kind === "refused" && outcome.field === "email"
      ? outcome.text
      : null;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    setSending(true);
    setOutcome(null);
    try {
      setOutcome(await props.request(email));
    } finally {
      setSending(false);
    }
  };

  return (
    <section aria-labelledby={titleId} className="space-y-3">
      <h2 id={titleId} className="text-lg font-semibold">
        Reset your password
      </h2>
      {outcome?.kind === "done" ? (
        <p
          role="status"
          className="rounded-lg bg-emerald-50 p-3 text-sm text-emerald-900 dark:bg-emerald-900/40 dark:text-emerald-100"
        >
          {outcome.text}
        </p>
      ) : (
        <form
          className="space-y-3"
          noValidate
          onSubmit={(event) => void submit(event)}
        >
          <p className="text-sm text-slate-600 dark:text-slate-300">
            We&apos;ll mail you a link to choose a new password.
          </p>
          <EmailInput
            value={email}
            onChange={(value) => {
              setEmail(value);
              if (fieldError) setOutcome(null);
            }}
            error={fieldError}
          />
          {outcome?.kind === "refused" && !outcome.field ? (
            <p role="alert" className="text-sm text-red-600 dark:text-red-400">
              {outcome.text}
            </p>
          ) : null}
          <button
            type="submit"
            className="btn-primary w-full"
            disabled={sending}
          >
            {sending ? "Sending Reset Link..." : "Send Reset Link"}
          </button>
        </form>
      )}
      <button
        type="button"
        className="w-full text-sm underline"
        onClick={props.onBack}
      >
        Back to Log In
      </button>
    </section>
  );
}
