/**
 * Google sign-in on the desktop host: the host runs the browser flow
 * (`google_oauth_desktop`) and answers a Google identity token, which signs
 * in to the account service as a Google credential.
 */
import type { CloudAuth, SignInResult } from "../foundation/cloud/index.ts";
import type { DesktopBridge } from "../foundation/platform/platform.ts";

const PREFIX = "desktop-google-auth/";
const DEFAULT_FAILURE = "Desktop Google sign-in failed.";
const GENERIC_FAILURE =
  "Desktop Google sign-in could not be completed. Please try again.";

export class DesktopGoogleAuthError extends Error {
  readonly code: string;
  readonly oauthError: string | null;
  readonly oauthErrorDescription: string | null;

  constructor(
    code: string,
    message: string,
    oauthError: string | null = null,
    oauthErrorDescription: string | null = null,
  ) {
    super(message);
    this.name = "DesktopGoogleAuthError";
    this.code = code;
    this.oauthError = oauthError;
    this.oauthErrorDescription = oauthErrorDescription;
  }
}

const textOrNull = (value: unknown): string | null =>
  typeof value === "string" ? value : null;

/** A host failure (record, error text or anything else) in one shape. */
export function normaliseDesktopError(
  failure: unknown,
): DesktopGoogleAuthError {
  if (failure instanceof DesktopGoogleAuthError) return failure;
  if (typeof failure === "object" && failure !== null) {
    const record = failure as Record<string, unknown>;
    const code = record["code"];
    if (typeof code === "string" && code.startsWith(PREFIX)) {
      const message = textOrNull(record["message"]);
      return new DesktopGoogleAuthError(
        code,
        message || DEFAULT_FAILURE,
        textOrNull(record["oauthError"]),
        textOrNull(record["oauthErrorDescription"]),
      );
    }
  }
  const text =
    typeof failure === "string"
      ? failure
      : failure instanceof Error
        ? failure.message
        : null;
  if (text !== null) {
    const colon = text.indexOf(":");
    const head = (colon < 0 ? text : text.slice(0, colon)).trim();
    if (head.startsWith(PREFIX)) {
      const rest = colon < 0 ? "" : text.slice(colon + 1).trim();
      return new DesktopGoogleAuthError(head, rest || DEFAULT_FAILURE);
    }
  }
  return new DesktopGoogleAuthError(`${PREFIX}failed`, GENERIC_FAILURE);
}

/** Asks the host for a Google identity token and signs in with it. */
export async function signInWithDesktopGoogle(
  bridge: DesktopBridge | undefined,
  clientId: string,
  auth: Pick<CloudAuth, "signInWithGoogleIdToken">,
): Promise<SignInResult> {
  if (!bridge) {
    throw new DesktopGoogleAuthError(
      `${PREFIX}unavailable`,
      "Desktop Google sign-in is only available in the Glimmet Den desktop app.",
    );
  }
  const id = clientId.trim();
  if (!id) {
    throw new DesktopGoogleAuthError(
      `${PREFIX}not-configured`,
      "Google sign-in is not configured for this desktop build yet.",
    );
  }
  let answer: unknown;
  try {
    answer = await bridge.invoke("google_oauth_desktop", { clientId: id });
  } catch (failure) {
    throw normaliseDesktopError(failure);
  }
  const idToken =
    typeof answer === "object" && answer !== null
      ? (answer as { idToken?: unknown }).idToken
      : undefined;
  if (typeof idToken !== "string" || idToken === "") {
    throw new DesktopGoogleAuthError(
      `${PREFIX}missing-id-token`,
      "Google did not return the identity information required to sign in.",
    );
  }
  return auth.signInWithGoogleIdToken(idToken);
}
