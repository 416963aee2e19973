/**
 * Password reset as the person goes through it: asking for the mail on the
 * sign-in screen, and the link's page, which checks the code and sets the
 * new password. Every outcome is a value the screens show; nothing throws.
 */
import type { CloudAuth } from "../../foundation/cloud/index.ts";
import {
  fill,
  shownText,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import { MIN_PASSWORD_LENGTH } from "../passwordRules.ts";
import { MESSAGES, errorCode, errorMessage } from "../signInErrors.ts";

export type ResetAuth = Pick<
  CloudAuth,
  "sendPasswordResetEmail" | "verifyPasswordResetCode" | "confirmPasswordReset"
>;

// The outcomes' texts as keys of the text tables: the screens show them in
// the page's language.
export const RESET_TEXTS = {
  emailRequired: "reset_email_required",
  /** With the address as `email`. */
  sent: "reset_sent",
  tooMany: "reset_too_many",
  notSetUp: "reset_not_set_up",
  unreachable: "reset_unreachable",
  sendFailed: "reset_send_failed",
  missingCode: "reset_missing_code",
  expired: "reset_expired",
  usedUp: "reset_used_up",
  mismatch: "reset_mismatch",
  saveFailed: "reset_save_failed",
  saved: "reset_saved",
} as const satisfies Record<string, TextKey>;

export type ResetField = "email" | "password" | "confirm";

type TextValues = Readonly<Record<string, string>>;

/**
 * `text` is a table key (filled with `values`), or a text from outside such as
 * a service's own message or, for a checked code, the account's address.
 */
export type ResetOutcome =
  | {
      readonly kind: "done";
      readonly text: string;
      readonly values?: TextValues;
    }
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

/** What an outcome reads in `language`. */
export function outcomeText(outcome: ResetOutcome, language: string): string {
  return outcome.kind === "done" && outcome.values
    ? fill(shownText(outcome.text, language), outcome.values)
    : shownText(outcome.text, language);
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
    return { kind: "done", text: RESET_TEXTS.sent, values: { email } };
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
