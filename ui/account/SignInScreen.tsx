import {
  useEffect,
  useId,
  useRef,
  useState,
  type FormEvent,
  type ReactNode,
} from "react";
import { describeHealth } from "../foundation/api/healthSummary.ts";
import { useHealthSummary } from "../foundation/api/useHealthSummary.ts";
import {
  fill,
  shownText,
  translator,
  type TextKey,
} from "../foundation/i18n/translate.ts";
import { platform, publicWebOrigin } from "../foundation/platform/runtime.ts";
import { desktopBridge } from "../foundation/platform/platform.ts";
import { LOCAL_KEYS, removeKey } from "../foundation/storage/localKeys.ts";
import { deploymentSettings } from "../foundation/settings/deployment.ts";
import type { AccountSession } from "./accountSession.ts";
import type { BusyAction, SignInField, SignInMode } from "./accountState.ts";
import { EmailInput } from "./EmailInput.tsx";
import { describedBy, FieldNote } from "./FieldNote.tsx";
import { MIN_PASSWORD_LENGTH } from "./passwordRules.ts";
import { FIELD, PasswordInput } from "./PasswordInput.tsx";
import { ResetRequest } from "./reset/ResetRequest.tsx";
import { useAccountState } from "./useAccount.ts";

interface ModeTexts {
  readonly heading: TextKey;
  readonly line: TextKey;
  readonly submit: TextKey;
  readonly google: TextKey;
  readonly playGames: TextKey;
  readonly guest: TextKey;
  readonly switchTo: TextKey;
  readonly busy: Readonly<Record<Exclude<BusyAction, null>, TextKey>>;
}

const TEXTS: Readonly<Record<SignInMode, ModeTexts>> = {
  signup: {
    heading: "signin_signup_heading",
    line: "signin_signup_line",
    submit: "signin_signup_submit",
    google: "signin_signup_google",
    playGames: "signin_signup_play_games",
    guest: "signin_signup_guest",
    switchTo: "signin_signup_switch",
    busy: {
      email: "signin_signup_busy_email",
      google: "signin_signup_busy_google",
      playgames: "signin_signup_busy_play_games",
      guest: "signin_signup_guest",
    },
  },
  login: {
    heading: "signin_login_heading",
    line: "signin_login_line",
    submit: "signin_login_submit",
    google: "signin_login_google",
    playGames: "signin_login_play_games",
    guest: "signin_login_guest",
    switchTo: "signin_login_switch",
    busy: {
      email: "signin_login_busy_email",
      google: "signin_login_busy_google",
      playgames: "signin_login_busy_play_games",
      guest: "signin_login_guest",
    },
  },
};

/** `text` with its "{link}" drawn as a link to `href` that reads `label`. */
function withLink(text: string, label: string, href: string): ReactNode {
  const [before, after = ""] = text.split("{link}");
  return (
    <>
      {before}
      <a
        href={href}
        target="_blank"
        rel="noopener noreferrer"
        className="underline"
      >
        {label}
      </a>
      {after}
    </>
  );
}

/** "?mode=login" (the reset page's way back) opens the login form; the marker goes. */
function takeLoginRequest(): boolean {
  const url = new URL(window.location.href);
  if (url.searchParams.get("mode") !== "login") return false;
  url.searchParams.delete("mode");
  window.history.replaceState(
    window.history.state,
    "",
    url.pathname + url.search + url.hash,
  );
  return true;
}

/** The screen shown while nobody is signed in. */
export function SignInScreen({
  session,
  message: startMessage = null,
  language,
}: {
  session: AccountSession;
  /** A message from start-up (a slow connection), shown in the status box. */
  message?: string | null;
  language: string;
}) {
  const t = translator(language);
  const state = useAccountState(session.store);
  useEffect(() => {
    if (startMessage) session.store.set({ message: startMessage });
  }, [session, startMessage]);
  const { actions } = session;
  const { mode, busy, termsAccepted, message, fieldError } = state;
  const texts = TEXTS[mode];
  const onDesktop = desktopBridge() !== undefined;
  const inBrowser = !onDesktop && platform === "browser";
  const termsUrl = `${publicWebOrigin}/terms`;
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [resetting, setResetting] = useState(false);
  const termsBox = useRef<HTMLInputElement>(null);
  const health = useHealthSummary();
  const ids = {
    name: useId(),
    terms: useId(),
  };
  /** The refusal about `field`, shown beside it. */
  const errorOf = (field: SignInField) =>
    fieldError?.field === field ? shownText(fieldError.text, language) : null;
  const edit =
    (field: SignInField, set: (value: string) => void) => (value: string) => {
      set(value);
      actions.fieldEdited(field);
    };

  useEffect(() => {
    if (state.termsFocusRequest > 0) termsBox.current?.focus();
  }, [state.termsFocusRequest]);
  useEffect(() => {
    if (takeLoginRequest()) actions.setMode("login");
  }, [actions]);
  // The field a refusal is about takes the focus.
  useEffect(() => {
    if (!fieldError || fieldError.field === "terms") return;
    document
      .querySelector<HTMLInputElement>(
        `form[data-sign-in] [name="${fieldError.field}"]`,
      )
      ?.focus();
  }, [fieldError]);

  const locked = busy !== null || (mode === "signup" && !termsAccepted);
  const label = (action: Exclude<BusyAction, null>, idle: TextKey) =>
    busy === action ? t(texts.busy[action]) : t(idle);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void actions.signInWithEmail(email, password, name);
  };

  return (
    <main
      className="grid min-h-screen place-items-center p-6"
      aria-labelledby="sign-in-title"
    >
      <div className="w-full max-w-md space-y-4">
        <section className="card space-y-4" aria-busy={busy !== null}>
          <p className="text-center text-sm font-semibold text-indigo-600 dark:text-indigo-300">
            The Glimmet Den
          </p>
          <h1 id="sign-in-title" className="text-center text-3xl font-bold">
            {t(texts.heading)}
          </h1>
          <p className="text-center text-sm text-slate-600 dark:text-slate-300">
            {t(texts.line)}
          </p>
          {resetting && mode === "login" ? (
            <ResetRequest
              initialEmail={email}
              request={actions.requestPasswordReset}
              language={language}
              onBack={() => setResetting(false)}
            />
          ) : (
            <form
              className="space-y-3"
              noValidate
              data-sign-in
              onSubmit={submit}
            >
              {mode === "signup" ? (
                <div>
                  <label className="block text-sm font-medium">
                    {t("signin_trainer_name")}
                    <input
                      className={`mt-1 ${FIELD}`}
                      name="name"
                      required
                      autoComplete="nickname"
                      placeholder={t("signin_trainer_name_placeholder")}
                      value={name}
                      onChange={(event) =>
                        edit("name", setName)(event.target.value)
                      }
                      {...describedBy(ids.name, errorOf("name"))}
                    />
                  </label>
                  <FieldNote id={ids.name} text={errorOf("name")} />
                </div>
              ) : null}
              <EmailInput
                value={email}
                onChange={edit("email", setEmail)}
                error={errorOf("email")}
                language={language}
              />
              <PasswordInput
                label={t("signin_password")}
                language={language}
                value={password}
                onChange={edit("password", setPassword)}
                autoComplete={
                  mode === "signup" ? "new-password" : "current-password"
                }
                {...(mode === "signup"
                  ? { minLength: MIN_PASSWORD_LENGTH }
                  : {})}
                error={errorOf("password")}
              />
              {mode === "login" ? (
                <button
                  type="button"
                  className="text-sm text-indigo-700 underline disabled:cursor-not-allowed disabled:opacity-50 dark:text-indigo-300"
                  disabled={busy !== null}
                  onClick={() => setResetting(true)}
                >
                  {t("signin_forgot")}
                </button>
              ) : null}
              {mode === "signup" ? (
                <div>
                  <label className="flex items-start gap-2 text-sm">
                    <input
                      ref={termsBox}
                      type="checkbox"
                      required
                      className="mt-1"
                      checked={termsAccepted}
                      onChange={(event) =>
                        actions.setTermsAccepted(event.target.checked)
                      }
                      {...describedBy(ids.terms, errorOf("terms"))}
                    />
                    <span>
                      {withLink(
                        t("signin_terms_agree"),
                        t("signin_terms_link"),
                        termsUrl,
                      )}
                    </span>
                  </label>
                  <FieldNote id={ids.terms} text={errorOf("terms")} />
                </div>
              ) : (
                <p className="text-sm">
                  {withLink(
                    t("signin_login_terms"),
                    t("signin_login_terms_link"),
                    termsUrl,
                  )}
                </p>
              )}
              <button
                type="submit"
                className="btn-primary w-full"
                disabled={locked}
              >
                {label("email", texts.submit)}
              </button>
            </form>
          )}
          <p
            role="separator"
            className="text-center text-xs uppercase text-slate-500"
          >
            {t("signin_divider")}
          </p>
          <button
            type="button"
            className="btn-secondary w-full"
            disabled={locked}
            onClick={() => void actions.signInWithProvider("google")}
          >
            {label("google", texts.google)}
          </button>
          {onDesktop ? (
            <p role="note" className="text-center text-sm">
              {t("signin_play_games_desktop")}{" "}
              <a
                href={termsUrl}
                target="_blank"
                rel="noopener noreferrer"
                className="underline"
              >
                {t("signin_read_terms")}
              </a>
            </p>
          ) : (
            <button
              type="button"
              className="btn-secondary w-full"
              disabled={locked}
              onClick={() => void actions.signInWithProvider("playgames")}
            >
              {label("playgames", texts.playGames)}
            </button>
          )}
          <button
            type="button"
            className="btn-secondary w-full"
            disabled={locked}
            onClick={() => void actions.continueAsGuest()}
          >
            {t(texts.guest)}
          </button>
          <button
            type="button"
            className="w-full text-sm underline disabled:cursor-not-allowed disabled:opacity-50"
            disabled={busy !== null}
            onClick={() => {
              setResetting(false);
              actions.setMode(mode === "signup" ? "login" : "signup");
            }}
          >
            {t(texts.switchTo)}
          </button>
        </section>

        <nav
          aria-label={t("signin_help")}
          className="space-y-2 text-center text-sm"
        >
          {inBrowser && state.showRedirectButton ? (
            <button
              type="button"
              className="btn-secondary w-full"
              onClick={() => void actions.signInByRedirect()}
            >
              {t("signin_redirect")}
            </button>
          ) : null}
          <a
            href={termsUrl}
            target="_blank"
            rel="noopener noreferrer"
            className="block underline"
          >
            {t("signin_view_terms")}
          </a>
        </nav>

        {message ? (
          <section
            role="alert"
            aria-labelledby="auth-status-title"
            className="rounded-lg bg-amber-100 p-3 text-sm text-amber-900 dark:bg-amber-900/40 dark:text-amber-100"
          >
            <h2 id="auth-status-title" className="font-semibold">
              {t("signin_status_title")}
            </h2>
            <p className="whitespace-pre-line">
              {shownText(message, language)}
            </p>
          </section>
        ) : null}

        <footer className="space-y-1 text-center text-xs text-slate-500 dark:text-slate-400">
          <button
            type="button"
            className="underline"
            onClick={() => {
              removeKey(LOCAL_KEYS.deviceType.name);
              window.location.reload();
            }}
          >
            {t("signin_reset_device")}
          </button>
          <p>
            {fill(t("signin_powered_by"), {
              name: deploymentSettings.accountServiceName,
            })}
          </p>
          <p role="status">{describeHealth(health, language)}</p>
        </footer>
      </div>
    </main>
  );
}
