/** The OAuth popup relay: a sign-in popup hands its result to its opener and closes. */

export const OAUTH_MESSAGE_TYPE = "GOOGLE_OAUTH_RESPONSE";

export interface PopupRelayMessage {
  readonly type: typeof OAUTH_MESSAGE_TYPE;
  readonly hash: string;
  readonly search: string;
}

export interface PopupWindow {
  readonly opener: {
    postMessage(message: unknown, targetOrigin: string): void;
  } | null;
  readonly location: {
    readonly hash: string;
    readonly search: string;
    readonly origin: string;
  };
  readonly document: Document;
  close(): void;
}

/** Google's refusal (the person declined): relayed too, so the opener can say so. */
const hasOAuthError = (text: string) => /[#?&]error=/.test(text);

export function isOAuthPopup(
  win: Pick<PopupWindow, "opener" | "location">,
): boolean {
  if (!win.opener) return false;
  const { hash, search } = win.location;
  return (
    hash.includes("access_token") ||
    hash.includes("id_token") ||
    search.includes("code") ||
    hasOAuthError(hash) ||
    hasOAuthError(search)
  );
}

/**
 * When the page is an OAuth popup: posts the relay message once, replaces the
 * page with the confirmation and closes. Returns true when the application
 * must not start.
 */
export function relayPopupIfNeeded(win: PopupWindow): boolean {
  if (!isOAuthPopup(win)) return false;
  const { hash, search, origin } = win.location;
  const message: PopupRelayMessage = { type: OAUTH_MESSAGE_TYPE, hash, search };
  try {
    win.opener?.postMessage(message, origin);
  } catch (error) {
    console.warn(
      "Could not hand the sign-in result to the opening window:",
      error,
    );
  }
  const doc = win.document;
  const page = doc.createElement("main");
  page.className = "popup-relay";
  const glyph = doc.createElement("div");
  glyph.className = "popup-relay-glyph";
  glyph.setAttribute("aria-hidden", "true");
  glyph.textContent = "⚡";
  const refused =
    !hash.includes("access_token") &&
    !hash.includes("id_token") &&
    (hasOAuthError(hash) || hasOAuthError(search));
  const heading = doc.createElement("h1");
  heading.textContent = refused
    ? "Connection Cancelled"
    : "Connection Authorized";
  const line = doc.createElement("p");
  line.textContent = refused
    ? "No access was granted. Closing this window..."
    : "Successfully linked with the Glimmet Den Swarm. Exchanging credentials and closing this window...";
  page.append(glyph, heading, line);
  doc.body.replaceChildren(page);
  doc.documentElement.classList.add("dark");
  win.close();
  return true;
}
