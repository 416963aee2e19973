/**
 * Linking a calendar on the desktop host. Its window makes no popups, and
 * Google refuses consent inside embedded web views, so the host runs the
 * consent in the system browser (loopback callback, PKCE, the calendar
 * scope) and answers the access token with the identity token it verified.
 */
import {
  DesktopGoogleAuthError,
  normaliseDesktopError,
} from "../account/desktopGoogleAuth.ts";
import type { DesktopBridge } from "../foundation/platform/platform.ts";

export const DESKTOP_CALENDAR_COMMAND = "google_calendar_oauth_desktop";

export async function linkCalendarOnDesktop(
  bridge: DesktopBridge,
  clientId: string,
): Promise<{ accessToken: string; idToken: string }> {
  const id = clientId.trim();
  if (!id) {
    throw new DesktopGoogleAuthError(
      "desktop-google-auth/not-configured",
      "Google sign-in is not configured for this desktop build yet.",
    );
  }
  let answer: unknown;
  try {
    answer = await bridge.invoke(DESKTOP_CALENDAR_COMMAND, { clientId: id });
  } catch (failure) {
    throw normaliseDesktopError(failure);
  }
  const record =
    typeof answer === "object" && answer !== null
      ? (answer as Record<string, unknown>)
      : {};
  const { accessToken, idToken } = record;
  if (
    typeof accessToken !== "string" ||
    accessToken === "" ||
    typeof idToken !== "string" ||
    idToken === ""
  ) {
    throw new DesktopGoogleAuthError(
      "desktop-google-auth/missing-token",
      "Google did not return the calendar access this link needs.",
    );
  }
  return { accessToken, idToken };
}

/** The person closed or declined the consent, or let it run out: not a failure. */
export function desktopLinkCancelled(failure: unknown): boolean {
  const error = normaliseDesktopError(failure);
  return (
    error.code === "desktop-google-auth/timeout" ||
    (error.code === "desktop-google-auth/oauth-error" &&
      error.oauthError === "access_denied")
  );
}
