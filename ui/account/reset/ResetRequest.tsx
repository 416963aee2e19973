import { useId, useState, type FormEvent } from "react";
import { EmailInput } from "../EmailInput.tsx";
import { translator } from "../../foundation/i18n/translate.ts";
import { outcomeText, type ResetOutcome } from "./passwordReset.ts";

/**
 * "Forgot password?" on the login form: the address to mail a reset link
 * to. The answer reads the same whether or not an account uses it.
 */
export function ResetRequest(props: {
  initialEmail: string;
  request: (email: string) => Promise<ResetOutcome>;
  onBack: () => void;
  language: string;
}) {
  const t = translator(props.language);
  const titleId = useId();
  const [email, setEmail] = useState(props.initialEmail);
  const [sending, setSending] = useState(false);
  const [outcome, setOutcome] = useState<ResetOutcome | null>(null);
  const fieldError =
    outcome?.kind === "refused" && outcome.field === "email"
      ? outcomeText(outcome, props.language)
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
        {t("reset_title")}
      </h2>
      {outcome?.kind === "done" ? (
        <p
          role="status"
          className="rounded-lg bg-emerald-50 p-3 text-sm text-emerald-900 dark:bg-emerald-900/40 dark:text-emerald-100"
        >
          {outcomeText(outcome, props.language)}
        </p>
      ) : (
        <form
          className="space-y-3"
          noValidate
          onSubmit={(event) => void submit(event)}
        >
          <p className="text-sm text-slate-600 dark:text-slate-300">
            {t("reset_intro")}
          </p>
          <EmailInput
            value={email}
            onChange={(value) => {
              setEmail(value);
              if (fieldError) setOutcome(null);
            }}
            error={fieldError}
            language={props.language}
          />
          {outcome?.kind === "refused" && !outcome.field ? (
            <p role="alert" className="text-sm text-red-600 dark:text-red-400">
              {outcomeText(outcome, props.language)}
            </p>
          ) : null}
          <button
            type="submit"
            className="btn-primary w-full"
            disabled={sending}
          >
            {sending ? t("reset_sending") : t("reset_send")}
          </button>
        </form>
      )}
      <button
        type="button"
        className="w-full text-sm underline"
        onClick={props.onBack}
      >
        {t("reset_back")}
      </button>
    </section>
  );
}
