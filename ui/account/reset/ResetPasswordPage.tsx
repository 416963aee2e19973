import { useEffect, useState, type FormEvent } from "react";
import {
  fill,
  shownText,
  translator,
} from "../../foundation/i18n/translate.ts";
import { useLanguageTable } from "../../foundation/i18n/useLanguageTable.ts";
import { MIN_PASSWORD_LENGTH } from "../passwordRules.ts";
import { PasswordInput } from "../PasswordInput.tsx";
import {
  checkResetCode,
  saveNewPassword,
  type ResetAuth,
  type ResetField,
} from "./passwordReset.ts";

type PageState =
  | { readonly kind: "checking" }
  | { readonly kind: "ready"; readonly email: string }
  | { readonly kind: "refused"; readonly text: string }
  | { readonly kind: "saved"; readonly text: string };

/**
 * The reset link's page: it checks the link's code, takes the new password
 * twice and saves it, then leads to the login form.
 */
export function ResetPasswordPage(props: {
  auth: ResetAuth;
  code: string | null;
  /** Where the login form is; "?mode=login" opens it in login mode. */
  signInPath: string;
  language: string;
}) {
  const { language } = props;
  useLanguageTable(language);
  const t = translator(language);
  const { auth, code } = props;
  const [page, setPage] = useState<PageState>({ kind: "checking" });
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [saving, setSaving] = useState(false);
  const [fieldError, setFieldError] = useState<{
    field: ResetField;
    text: string;
  } | null>(null);

  useEffect(() => {
    let current = true;
    void checkResetCode(auth, code).then((outcome) => {
      if (!current) return;
      setPage(
        outcome.kind === "done"
          ? { kind: "ready", email: outcome.text }
          : { kind: "refused", text: outcome.text },
      );
    });
    return () => {
      current = false;
    };
  }, [auth, code]);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!code || saving) return;
    setSaving(true);
    setFieldError(null);
    try {
      const outcome = await saveNewPassword(auth, code, password, confirmation);
      if (outcome.kind === "done")
        setPage({ kind: "saved", text: outcome.text });
      else if (outcome.field)
        setFieldError({ field: outcome.field, text: outcome.text });
      else setPage({ kind: "refused", text: outcome.text });
    } finally {
      setSaving(false);
    }
  };
  const errorOf = (field: ResetField) =>
    fieldError?.field === field ? shownText(fieldError.text, language) : null;
  const logIn = `${props.signInPath}?mode=login`;

  return (
    <main
      className="grid min-h-screen place-items-center p-6"
      aria-labelledby="reset-title"
    >
      <section
        className="card w-full max-w-md space-y-4"
        aria-busy={page.kind === "checking" || saving}
      >
        <p className="text-center text-sm font-semibold text-indigo-600 dark:text-indigo-300">
          The Glimmet Den
        </p>
        <h1 id="reset-title" className="text-center text-3xl font-bold">
          {t("reset_page_title")}
        </h1>
        {page.kind === "checking" ? (
          <p role="status" className="text-center text-sm">
            {t("reset_checking")}
          </p>
        ) : null}
        {page.kind === "refused" ? (
          <p
            role="alert"
            className="rounded-lg bg-amber-100 p-3 text-sm text-amber-900 dark:bg-amber-900/40 dark:text-amber-100"
          >
            {shownText(page.text, language)}
          </p>
        ) : null}
        {page.kind === "saved" ? (
          <p
            role="status"
            className="rounded-lg bg-emerald-50 p-3 text-sm text-emerald-900 dark:bg-emerald-900/40 dark:text-emerald-100"
          >
            {shownText(page.text, language)}
          </p>
        ) : null}
        {page.kind === "ready" ? (
          <form
            className="space-y-3"
            noValidate
            onSubmit={(event) => void save(event)}
          >
            <p className="text-center text-sm text-slate-600 dark:text-slate-300">
              {fill(t("reset_for_account"), { email: page.email })}
            </p>
            <PasswordInput
              label={t("reset_new_password")}
              language={language}
              name="new-password"
              value={password}
              onChange={(value) => {
                setPassword(value);
                if (fieldError?.field === "password") setFieldError(null);
              }}
              autoComplete="new-password"
              minLength={MIN_PASSWORD_LENGTH}
              error={errorOf("password")}
            />
            <PasswordInput
              label={t("reset_confirm_password")}
              language={language}
              name="confirm-password"
              value={confirmation}
              onChange={(value) => {
                setConfirmation(value);
                if (fieldError?.field === "confirm") setFieldError(null);
              }}
              autoComplete="new-password"
              minLength={MIN_PASSWORD_LENGTH}
              error={errorOf("confirm")}
            />
            <button
              type="submit"
              className="btn-primary w-full"
              disabled={saving}
            >
              {saving ? t("reset_saving") : t("reset_save")}
            </button>
          </form>
        ) : null}
        {page.kind === "saved" || page.kind === "refused" ? (
          <a className="btn-primary block w-full text-center" href={logIn}>
            {page.kind === "saved"
              ? t("reset_log_in")
              : t("reset_back_to_sign_in")}
          </a>
        ) : null}
      </section>
    </main>
  );
}
