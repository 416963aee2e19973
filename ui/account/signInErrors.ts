/**
 * What the sign-in screen says about a failed sign-in: the e-mail form's
 * messages by error code, and the Google / Play Games table, whose first
 * matching row wins.
 */
import type { TextKey } from "../foundation/i18n/translate.ts";

// The messages as keys of the text tables: the screen shows them in the
// page's language.
export const MESSAGES = {
  credentialsRequired: "signin_msg_credentials_required",
  nameRequired: "signin_msg_name_required",
  termsRequired: "signin_msg_terms_required",
  emailInUse: "signin_msg_email_in_use",
  invalidEmail: "signin_msg_invalid_email",
  weakPassword: "signin_msg_weak_password",
  wrongCredentials: "signin_msg_wrong_credentials",
  desktopNotConfigured: "signin_msg_desktop_not_configured",
  desktopInProgress: "signin_msg_desktop_in_progress",
  desktopFailed: "signin_msg_desktop_failed",
  popupBlocked: "signin_msg_popup_blocked",
  forbidden: "signin_msg_forbidden",
  googleFailed: "signin_msg_google_failed",
  playGamesOnDesktop: "signin_msg_play_games_on_desktop",
  noGoogleAccount: "signin_msg_no_google_account",
  noPlayGamesAccount: "signin_msg_no_play_games_account",
  redirectFailed: "signin_msg_redirect_failed",
  redirectResultFailed: "signin_msg_redirect_result_failed",
  guestFailed: "signin_msg_guest_failed",
  networkFailed: "signin_msg_network_failed",
} as const satisfies Record<string, TextKey>;

interface ErrorLike {
  readonly code?: unknown;
  readonly message?: unknown;
}

export function errorCode(error: unknown): string {
  const code = (error as ErrorLike | null)?.code;
  return typeof code === "string" ? code : "";
}

export function errorMessage(error: unknown): string {
  if (typeof error === "string") return error;
  const message = (error as ErrorLike | null)?.message;
  return typeof message === "string" ? message : "";
}

/** The e-mail form's message for a failed sign-up or login. */
export function emailErrorMessage(error: unknown): string {
  switch (errorCode(error)) {
    case "auth/email-already-in-use":
      return MESSAGES.emailInUse;
    case "auth/invalid-email":
      return MESSAGES.invalidEmail;
    case "auth/weak-password":
      return MESSAGES.weakPassword;
    case "auth/user-not-found":
    case "auth/wrong-password":
    case "auth/invalid-credential":
      return MESSAGES.wrongCredentials;
    default:
      return errorMessage(error);
  }
}

/** The form field a failed sign-up or login is about; null for the status box. */
export function emailErrorField(error: unknown): "email" | "password" | null {
  switch (errorCode(error)) {
    case "auth/email-already-in-use":
    case "auth/invalid-email":
      return "email";
    case "auth/weak-password":
    case "auth/user-not-found":
    case "auth/wrong-password":
    case "auth/invalid-credential":
      return "password";
    default:
      return null;
  }
}

export interface ProviderErrorOutcome {
  /** The message to show; null clears it (a cancellation). */
  readonly message: string | null;
  readonly showRedirectButton: boolean;
  /** The line the failure is logged under; null for the silent cases. */
  readonly logAs: "Login Error:" | null;
  /** A desktop failure of another kind is logged under this too. */
  readonly desktopLogAs?: "Desktop Google Login Error:";
}

const SILENT: ProviderErrorOutcome = {
  message: null,
  showRedirectButton: false,
  logAs: null,
};

const CANCELLED_CODES = new Set([
  "auth/cancelled-popup-request",
  "auth/popup-closed-by-user",
  "play-games/cancelled",
  "play-games/in-progress",
]);

/** The outcome of a failed Google or Play Games sign-in. */
export function providerErrorOutcome(
  error: unknown,
  onDesktop: boolean,
): ProviderErrorOutcome {
  const message = errorMessage(error);
  let code = errorCode(error);
  if (!code && message.includes("auth/popup-closed-by-user")) {
    code = "auth/popup-closed-by-user";
  }
  const shown = (text: string, redirect: boolean): ProviderErrorOutcome => ({
    message: text,
    showRedirectButton: redirect,
    logAs: "Login Error:",
  });
  if (onDesktop && code.startsWith("desktop-google-auth/")) {
    if (code === "desktop-google-auth/cancelled") return SILENT;
    if (code === "desktop-google-auth/not-configured")
      return shown(MESSAGES.desktopNotConfigured, false);
    if (code === "desktop-google-auth/in-progress")
      return shown(MESSAGES.desktopInProgress, false);
    return {
      ...shown(message || MESSAGES.desktopFailed, false),
      desktopLogAs: "Desktop Google Login Error:",
    };
  }
  if (code === "auth/popup-blocked") return shown(MESSAGES.popupBlocked, true);
  if (CANCELLED_CODES.has(code)) return SILENT;
  if (message.includes("403") || code.includes("forbidden")) {
    return shown(MESSAGES.forbidden, true);
  }
  return shown(message || MESSAGES.googleFailed, true);
}
