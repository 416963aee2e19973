import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import { describeHealth } from "../foundation/api/healthSummary.ts";
import { useHealthSummary } from "../foundation/api/useHealthSummary.ts";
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
  readonly heading: string;
  readonly line: string;
  readonly submit: string;
  readonly google: string;
  readonly playGames: string;
  readonly guest: string;
  readonly switchTo: string;
  readonly busy: Readonly<Record<Exclude<BusyAction, null>, string>>;
}

const TEXTS: Readonly<Record<SignInMode, ModeTexts>> = {
  signup: {
    heading: "Join the Swarm",
    line: "Adopt your digital companion, unlock the chaos modes, and start chatting with the world's smartest personas.",
    submit: "Get My First Pet",
    google: "Sign in with Google",
    playGames: "Play with Play Games",
    guest: "Continue as Guest (No Setup)",
    switchTo: "Already have a pet? Log In",
    busy: {
      email: "Summoning Swarm...",
      google: "Connecting with Google...",
      playgames: "Accessing Play Games...",
      guest: "Continue as Guest (No Setup)",
    },
  },
  login: {
    heading: "Access the Box",
    line: "Welcome back. Your pets are waiting for you inside Chaos Mode.",
    submit: "Enter the Box",
    google: "Enter with Google",
    playGames: "Enter with Play Games",
    guest: "Continue as Guest (Offline Mode)",
    switchTo: "New here? Start your journey",
    busy: {
      email: "Synchronizing...",
      google: "Verifying Google Account...",
      playgames: "Connecting to Play Games...",
      guest: "Continue as Guest (Offline Mode)",
    },
  },
};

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
}: {
  session: AccountSession;
  /** A message from start-up (a slow connection), shown in the status box. */
  message?: string | null;
}) {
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
    fieldError?.field === field ? fieldError.text : null;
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
  const label = (action: Exclude<BusyAction, null>, idle: string) =>
    busy === action ? texts.busy[action] : idle;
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
            {texts.heading}
          </h1>
          <p className="text-center text-sm text-slate-600 dark:text-slate-300">
            {texts.line}
          </p>
          {resetting && mode === "login" ? (
            <ResetRequest
              initialEmail={email}
              request={actions.requestPasswordReset}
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
                    Trainer Name
                    <input
                      className={`mt-1 ${FIELD}`}
                      name="name"
                      required
                      autoComplete="nickname"
                      placeholder="e.g. Neo, Swarmer"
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
              />
              <PasswordInput
                label="Password"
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
                  Forgot password?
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
                      I agree to the{" "}
                      <a
                        href={termsUrl}
                        target="_blank"
                        rel="noopener noreferrer"
                        className="underline"
                      >
                        Glimmet Den Terms of Service and Trainer Code of Conduct
                      </a>
                      .
                    </span>
                  </label>
                  <FieldNote id={ids.terms} text={errorOf("terms")} />
                </div>
              ) : (
                <p className="text-sm">
                  By logging in, you agree to our{" "}
                  <a
                    href={termsUrl}
                    target="_blank"
                    rel="noopener noreferrer"
                    className="underline"
                  >
                    Terms &amp; Conditions
                  </a>
                  .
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
            Or alternate connection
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
              Play Games isn't available on the Windows app.{" "}
              <a
                href={termsUrl}
                target="_blank"
                rel="noopener noreferrer"
                className="underline"
              >
                Read Terms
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
            {texts.guest}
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
            {texts.switchTo}
          </button>
        </section>

        <nav
          aria-label="Sign-in help"
          className="space-y-2 text-center text-sm"
        >
          {inBrowser && state.showRedirectButton ? (
            <button
              type="button"
              className="btn-secondary w-full"
              onClick={() => void actions.signInByRedirect()}
            >
              Access via Redirect
            </button>
          ) : null}
          <a
            href={termsUrl}
            target="_blank"
            rel="noopener noreferrer"
            className="block underline"
          >
            📜 View Glimmet Den Terms &amp; Conditions
          </a>
        </nav>

        {message ? (
          <section
            role="alert"
            aria-labelledby="auth-status-title"
            className="rounded-lg bg-amber-100 p-3 text-sm text-amber-900 dark:bg-amber-900/40 dark:text-amber-100"
          >
            <h2 id="auth-status-title" className="font-semibold">
              Authentication Status
            </h2>
            <p className="whitespace-pre-line">{message}</p>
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
            Reset Device Signature
          </button>
          <p>
            Secure Authentication Powered by{" "}
            {deploymentSettings.accountServiceName}
          </p>
          <p role="status">{describeHealth(health)}</p>
        </footer>
      </div>
    </main>
  );
}
