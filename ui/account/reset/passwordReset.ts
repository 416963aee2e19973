/**
 * Password reset as the person goes through it: asking for the mail on the
 * sign-in screen, and the link's page, which checks the code and sets the
 * new password. Every outcome is a value the screens show; nothing throws.
 */
import type { CloudAuth } from "../../foundation/cloud/index.ts";
import { MIN_PASSWORD_LENGTH } from "../passwordRules.ts";
import { MESSAGES, errorCode, errorMessage } from "../signInErrors.ts";

export type ResetAuth = Pick<
  CloudAuth,
  "sendPasswordResetEmail" | "verifyPasswordResetCode" | "confirmPasswordReset"
>;

export const RESET_TEXTS = {
  emailRequired: "Enter the e-mail address of your account.",
  sent: (email: string) =>
    `If an account uses ${email}, a link to choose a new password is on its way. It works once and only for a limited time.`,
  tooMany: "Too many reset requests for this address. Please try again later.",
  notSetUp:
    "Password reset by e-mail is not set up for this service. Please contact support.",
  unreachable:
    "The account service could not be reached. Check your connection and try again.",
  sendFailed: "The reset link could not be sent. Please try again.",
  missingCode:
    "This reset link is incomplete. Ask for a new one on the sign-in screen.",
  expired:
    "This reset link has expired. Ask for a new one on the sign-in screen.",
  usedUp:
    "This reset link no longer works: it was already used, or a newer one was sent. Ask for a new one on the sign-in screen.",
  mismatch: "The two passwords do not match.",
  saveFailed: "The new password could not be saved. Please try again.",
  saved:
    "Your password is changed. Every other session of this account has ended; log in with the new password.",
} as const;

export type ResetField = "email" | "password" | "confirm";

export type ResetOutcome =
  | { readonly kind: "done"; readonly text: string }
  | {
      readonly kind: "refused";
      readonly text: string;
      /** The field the refusal is about, when one is. */
      readonly field?: ResetField;
    };

/** A failure the link's code is to blame for, or none. */
function codeRefusal(error: unknown): string | null {
  switch (errorCode(error)) {
    case "auth/expired-action-code":
      return RESET_TEXTS.expired;
    case "auth/invalid-action-code":
      return RESET_TEXTS.usedUp;
    default:
      return null;
  }
}

function serviceRefusal(error: unknown, fallback: string): string {
  switch (errorCode(error)) {
    case "auth/network-request-failed":
      return RESET_TEXTS.unreachable;
    case "auth/too-many-requests":
      return RESET_TEXTS.tooMany;
    case "auth/operation-not-allowed":
      return RESET_TEXTS.notSetUp;
    default:
      return errorMessage(error) || fallback;
  }
}

/** "Send Reset Link" on the sign-in screen. */
export async function requestPasswordReset(
  auth: ResetAuth,
  emailText: string,
): Promise<ResetOutcome> {
  const email = emailText.trim();
  if (!email)
    return {
      kind: "refused",
      field: "email",
      text: RESET_TEXTS.emailRequired,
    };
  try {
    await auth.sendPasswordResetEmail(email);
    return { kind: "done", text: RESET_TEXTS.sent(email) };
  } catch (error) {
    if (errorCode(error) === "auth/invalid-email")
      return { kind: "refused", field: "email", text: MESSAGES.invalidEmail };
    return {
      kind: "refused",
      text: serviceRefusal(error, RESET_TEXTS.sendFailed),
    };
  }
}

/** The code in the link's fragment ("#oobCode=…"), or null. */
export function resetCodeFrom(hash: string): string | null {
  const code = new URLSearchParams(hash.replace(/^#/, "")).get("oobCode");
  return code && /^[A-Za-z0-9_-]{16,128}$/.test(code) ? code : null;
}

/** The account the link's code resets: its address, or why the link is no good. */
export async function checkResetCode(
  auth: ResetAuth,
  code: string | null,
): Promise<ResetOutcome> {
  if (!code) return { kind: "refused", text: RESET_TEXTS.missingCode };
  try {
    return { kind: "done", text: await auth.verifyPasswordResetCode(code) };
  } catch (error) {
    return {
      kind: "refused",
      text: codeRefusal(error) ?? serviceRefusal(error, RESET_TEXTS.saveFailed),
    };
  }
}

/** "Save New Password" on the link's page. */
export async function saveNewPassword(
  auth: ResetAuth,
  code: string,
  password: string,
  confirmation: string,
): Promise<ResetOutcome> {
  if (password.length < MIN_PASSWORD_LENGTH)
    return { kind: "refused", field: "password", text: MESSAGES.weakPassword };
  if (password !== confirmation)
    return { kind: "refused", field: "confirm", text: RESET_TEXTS.mismatch };
  try {
    await auth.confirmPasswordReset(code, password);
    return { kind: "done", text: RESET_TEXTS.saved };
  } catch (error) {
    if (errorCode(error) === "auth/weak-password")
      return {
        kind: "refused",
        field: "password",
        text: MESSAGES.weakPassword,
      };
    return {
      kind: "refused",
      text: codeRefusal(error) ?? serviceRefusal(error, RESET_TEXTS.saveFailed),
    };
  }
}
