/**
 * Google's OAuth 2.0 implicit flow for calendar linking: the consent
 * address, the consent window, and reading its answer (relayed from the
 * window as a "GOOGLE_OAUTH_RESPONSE" message).
 */

export const CALENDAR_SCOPE = "https://www.googleapis.com/auth/calendar.events";
export const POPUP_NAME = "google_oauth_popup";
const POPUP_WIDTH = 600;
const POPUP_HEIGHT = 700;

const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";

/**
 * `length` base-36 characters from the platform's cryptographic random
 * source (bytes of 252 and above are drawn again, so every character is
 * equally likely).
 */
export function randomBase36(
  length: number,
  fill: (bytes: Uint8Array<ArrayBuffer>) => void = (bytes) => {
    crypto.getRandomValues(bytes);
  },
): string {
  let out = "";
  while (out.length < length) {
    const bytes = new Uint8Array(length * 2);
    fill(bytes);
    for (const byte of bytes) {
      if (byte < 252 && out.length < length) out += BASE36[byte % 36];
    }
  }
  return out;
}

export const newNonce = (): string => randomBase36(13);

export function consentUrl(options: {
  oauthUrl: string;
  clientId: string;
  redirectUri: string;
  nonce: string;
}): string {
  const query = new URLSearchParams({
    client_id: options.clientId,
    redirect_uri: options.redirectUri,
    response_type: "token id_token",
    scope: `openid profile email ${CALENDAR_SCOPE}`,
    nonce: options.nonce,
    prompt: "select_account",
  });
  return `${options.oauthUrl}/o/oauth2/v2/auth?${query.toString()}`;
}

/** Window features: 600 × 700, centred on the screen. */
export function popupFeatures(screen: { width: number; height: number }) {
  const left = screen.width / 2 - POPUP_WIDTH / 2;
  const top = screen.height / 2 - POPUP_HEIGHT / 2;
  return `width=${POPUP_WIDTH},height=${POPUP_HEIGHT},left=${left},top=${top},status=no,resizable=yes,scrollbars=yes`;
}

export interface ConsentAnswer {
  readonly accessToken: string | null;
  readonly idToken: string | null;
  /** Google's error name (access_denied when the person declined). */
  readonly error: string | null;
}

/** The tokens of a relayed answer: from the fragment, else from the query. */
export function readConsentAnswer(hash: string, search: string): ConsentAnswer {
  const fragment = new URLSearchParams(hash.replace(/^#/, ""));
  const query = new URLSearchParams(search.replace(/^\?/, ""));
  const pick = (name: string) => fragment.get(name) || query.get(name) || null;
  return {
    accessToken: pick("access_token"),
    idToken: pick("id_token"),
    error: pick("error"),
  };
}

export interface IdentityClaims {
  readonly email?: string;
  readonly sub?: string;
  readonly nonce?: string;
}

/**
 * The claims of an identity token (its second part, base64url JSON). The
 * signature is not checked here: the token came straight from Google's
 * consent page to this origin, and it only names the account.
 */
export function identityClaims(idToken: string): IdentityClaims | undefined {
  const part = idToken.split(".")[1];
  if (!part) return undefined;
  try {
    const base64 = part.replace(/-/g, "+").replace(/_/g, "/");
    const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
    const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
    const payload: unknown = JSON.parse(new TextDecoder().decode(bytes));
    if (typeof payload !== "object" || payload === null) return undefined;
    const record = payload as Record<string, unknown>;
    const text = (name: string) =>
      typeof record[name] === "string" && record[name] !== ""
        ? { [name]: record[name] as string }
        : {};
    return { ...text("email"), ...text("sub"), ...text("nonce") };
  } catch {
    return undefined;
  }
}
