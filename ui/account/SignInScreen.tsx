import { useEffect, useRef, useState, type FormEvent } from "react";
import { describeHealth } from "../foundation/api/healthSummary.ts";
import { useHealthSummary } from "../foundation/api/useHealthSummary.ts";
import { platform, publicWebOrigin } from "../foundation/platform/runtime.ts";
import { desktopBridge } from "../foundation/platform/platform.ts";
import { LOCAL_KEYS, removeKey } from "../foundation/storage/localKeys.ts";
import { deploymentSettings } from "../foundation/settings/deployment.ts";
import type { AccountSession } from "./accountSession.ts";
import type { BusyAction, SignInMode } from "./accountState.ts";
import { MIN_PASSWORD_LENGTH } from "./signInActions.ts";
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

const FIELD =
  "w-full rounded-lg border border-slate-300 bg-white px-3 py-2 dark:border-slate-700 dark:bg-slate-900";

const openInNewTab = () =>
  window.open(window.location.href, "_blank", "noopener,noreferrer");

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
  const { mode, busy, termsAccepted, message } = state;
  const texts = TEXTS[mode];
  const onDesktop = desktopBridge() !== undefined;
  const inBrowser = !onDesktop && platform === "browser";
  const termsUrl = `${publicWebOrigin}/terms`;
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [showPassword, setShowPassword] = useState(false);
  const termsBox = useRef<HTMLInputElement>(null);
  const health = useHealthSummary();

  useEffect(() => {
    if (state.termsFocusRequest > 0) termsBox.current?.focus();
  }, [state.termsFocusRequest]);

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
          <form className="space-y-3" noValidate onSubmit={submit}>
            {mode === "signup" ? (
              <label className="block text-sm font-medium">
                Trainer Name
                <input
                  className={`mt-1 ${FIELD}`}
                  name="name"
                  required
                  autoComplete="nickname"
                  placeholder="e.g. Neo, Swarmer"
                  value={name}
                  onChange={(event) => setName(event.target.value)}
                />
              </label>
            ) : null}
            <label className="block text-sm font-medium">
              Email Address
              <input
                className={`mt-1 ${FIELD}`}
                type="email"
                name="email"
                required
                autoComplete="email"
                value={email}
                onChange={(event) => setEmail(event.target.value)}
              />
            </label>
            <div>
              <label className="block text-sm font-medium" htmlFor="password">
                Password
              </label>
              <div className="mt-1 flex gap-2">
                <input
                  id="password"
                  className={FIELD}
                  type={showPassword ? "text" : "password"}
                  name="password"
                  required
                  {...(mode === "signup"
                    ? { minLength: MIN_PASSWORD_LENGTH }
                    : {})}
                  autoComplete={
                    mode === "signup" ? "new-password" : "current-password"
                  }
                  value={password}
                  onChange={(event) => setPassword(event.target.value)}
                />
                <button
                  type="button"
                  className="btn-secondary"
                  aria-pressed={showPassword}
                  aria-label={showPassword ? "Hide password" : "Show password"}
                  onClick={() => setShowPassword((shown) => !shown)}
                >
                  {showPassword ? "Hide" : "Show"}
                </button>
              </div>
            </div>
            {mode === "signup" ? (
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
            className="w-full text-sm underline"
            disabled={busy !== null}
            onClick={() =>
              actions.setMode(mode === "signup" ? "login" : "signup")
            }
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
          {inBrowser ? (
            <button type="button" className="underline" onClick={openInNewTab}>
              Open in New Tab (Fixes 403 Errors)
            </button>
          ) : null}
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
            <div className="mt-2 flex justify-center gap-2">
              <button
                type="button"
                className="btn-secondary"
                onClick={() => window.location.reload()}
              >
                Hard Reload
              </button>
              {inBrowser ? (
                <button
                  type="button"
                  className="btn-secondary"
                  onClick={openInNewTab}
                >
                  Open New Tab
                </button>
              ) : null}
            </div>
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
