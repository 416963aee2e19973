/**
 * What the sign-in screen says about a failed sign-in: the e-mail form's
 * messages by error code, and the Google / Play Games table, whose first
 * matching row wins.
 */

export const MESSAGES = {
  credentialsRequired: "Email and Password are required.",
  nameRequired:
    "Display name is required to register your pet trainer profile!",
  termsRequired:
    "You must accept the Glimmet Den Terms of Service before creating an account or guest session.",
  emailInUse: "This email is already registered! Please use 'Log In' instead.",
  invalidEmail: "That doesn't look like a valid email. Check your spelling!",
  weakPassword: "Your password is too weak! Keep it at least 6 characters.",
  wrongCredentials: "Wrong credentials. Please check your email and password!",
  desktopNotConfigured:
    "Google sign-in is not configured for this desktop build yet. You can still use email and password.",
  desktopInProgress:
    "A Google sign-in is already open in your browser. Finish or cancel it before trying again.",
  desktopFailed:
    "Desktop Google sign-in could not be completed. Please try again.",
  popupBlocked:
    "Auth popup was blocked! Tap the 'Access via Redirect' button below or open the app in a new tab to fix this.",
  forbidden:
    "Google reported a 403/Forbidden error. This usually happens because browsers block third-party cookies in this container preview. Please click the 'Access via Redirect' button below to sign in securely!",
  googleFailed:
    "Google Login failed. If you are using a mobile device or WebView, we highly recommend using the safe 'Access via Redirect' button below.",
  playGamesOnDesktop:
    "Play Games isn't available on the Windows app. Standard Google sign-in is still available.",
  noGoogleAccount:
    "No account found! Please use 'Sign Up' first to join the swarm.",
  noPlayGamesAccount:
    "No account found! Please use 'Sign Up' first with Play Games to join the swarm.",
  redirectFailed:
    "Redirect login failed. Please try opening the app in a new tab for a fresh connection.",
  redirectResultFailed:
    "Auth redirect failed. This usually happens if the domain isn't allowlisted in Firebase.",
  guestFailed:
    "Guest access failed. Please ensure Anonymous Auth is enabled in the Firebase Console.",
  networkFailed:
    "Network Connection Failed: Firebase could not reach the server. Please check your internet or try opening in a new tab!",
} as const;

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
