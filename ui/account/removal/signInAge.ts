/**
 * How long ago the signed-in person last proved who they are, read from a
 * freshly issued identity token: its issue time minus its sign-in time, both
 * on the service's clock. The service refuses an account deletion when this
 * is above its recent-login window, so the client asks before it purges.
 */
const env = import.meta.env as Readonly<Record<string, unknown>>;

/** The service's recent-login window (seconds), as deployed with it. */
export const RECENT_LOGIN_SECONDS = (() => {
  const value = Number(env["VITE_RECENT_LOGIN_SECONDS"]);
  return Number.isFinite(value) &&
    String(env["VITE_RECENT_LOGIN_SECONDS"] ?? "").trim() !== ""
    ? value
    : 300;
})();

function payload(token: string): Record<string, unknown> | null {
  const part = token.split(".")[1];
  if (!part) return null;
  try {
    const base64 = part.replace(/-/g, "+").replace(/_/g, "/");
    const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
    const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
    return JSON.parse(new TextDecoder().decode(bytes)) as Record<
      string,
      unknown
    >;
  } catch {
    return null;
  }
}

/** Seconds between the token's sign-in and its issue; null when unreadable. */
export function signInAgeSeconds(token: string): number | null {
  const claims = payload(token);
  const issued = claims?.["iat"];
  const signedIn = claims?.["auth_time"];
  return typeof issued === "number" && typeof signedIn === "number"
    ? issued - signedIn
    : null;
}
