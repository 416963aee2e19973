/**
 * Where a browser Google sign-in gets its Google identity token. The token is
 * then exchanged by the account service (`signInWithIdp`) like the desktop
 * host's and the mobile shell's tokens. This seam is kept apart so another
 * provider (or a service-side flow) can replace it without touching the client.
 *
 * The default one loads Google Identity Services' script; when the script
 * cannot load, popup and redirect fail with "auth/network-request-failed",
 * as the hosted client does when Google cannot be reached.
 */
import { authError } from "../errors.ts";

export interface GoogleSignInProvider {
  /** A Google identity token from a sign-in popup. */
  popup(): Promise<string>;
  /** Leaves the page for Google's sign-in page. */
  redirect(): Promise<void>;
  /** The identity token a redirect brought back (once), or null. */
  redirectResult(): Promise<string | null>;
}

interface GoogleIdApi {
  initialize(options: {
    client_id: string;
    callback: (answer: { credential?: string }) => void;
    nonce?: string;
    cancel_on_tap_outside?: boolean;
  }): void;
  prompt(
    notify?: (moment: {
      isNotDisplayed?: () => boolean;
      isSkippedMoment?: () => boolean;
      isDismissedMoment?: () => boolean;
    }) => void,
  ): void;
}

type GoogleWindow = Window & {
  google?: { accounts?: { id?: GoogleIdApi } };
};

export interface GoogleProviderSettings {
  readonly clientId: string;
  readonly scriptUrl: string;
  /** Google's authorisation page for the redirect flow. */
  readonly authorizationUrl?: string;
  readonly loadTimeoutMs?: number;
}

const REDIRECT_NONCE_KEY = "glimmet_den_google_redirect_nonce";
const DEFAULT_AUTHORIZATION_URL =
  "https://accounts.google.com/o/oauth2/v2/auth";

let scriptLoad: Promise<GoogleIdApi> | null = null;

function loadGoogleScript(
  url: string,
  timeoutMs: number,
): Promise<GoogleIdApi> {
  const win = globalThis as unknown as GoogleWindow;
  const ready = win.google?.accounts?.id;
  if (ready) return Promise.resolve(ready);
  if (scriptLoad) return scriptLoad;
  scriptLoad = new Promise<GoogleIdApi>((resolve, reject) => {
    if (typeof document === "undefined") {
      reject(authError("network-request-failed"));
      return;
    }
    const script = document.createElement("script");
    const timer = setTimeout(() => fail(), timeoutMs);
    const fail = () => {
      clearTimeout(timer);
      script.remove();
      reject(authError("network-request-failed"));
    };
    script.src = url;
    script.async = true;
    script.onerror = fail;
    script.onload = () => {
      clearTimeout(timer);
      const api = win.google?.accounts?.id;
      if (api) resolve(api);
      else fail();
    };
    document.head.appendChild(script);
  }).catch((error: unknown) => {
    scriptLoad = null; // a later attempt may succeed
    throw error;
  });
  return scriptLoad;
}

const randomNonce = (): string =>
  Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) =>
    b.toString(16).padStart(2, "0"),
  ).join("");

export function googleIdentityServicesProvider(
  settings: GoogleProviderSettings,
): GoogleSignInProvider {
  const timeout = settings.loadTimeoutMs ?? 10_000;
  const requireClient = () => {
    if (!settings.clientId) throw authError("operation-not-allowed");
  };
  return {
    async popup() {
      requireClient();
      const api = await loadGoogleScript(settings.scriptUrl, timeout);
      return new Promise<string>((resolve, reject) => {
        api.initialize({
          client_id: settings.clientId,
          cancel_on_tap_outside: true,
          callback: (answer) =>
            answer.credential
              ? resolve(answer.credential)
              : reject(authError("internal-error")),
        });
        api.prompt((moment) => {
          if (moment.isNotDisplayed?.()) reject(authError("popup-blocked"));
          else if (moment.isSkippedMoment?.() || moment.isDismissedMoment?.()) {
            reject(authError("popup-closed-by-user"));
          }
        });
      });
    },
    async redirect() {
      requireClient();
      await loadGoogleScript(settings.scriptUrl, timeout);
      const nonce = randomNonce();
      sessionStorage.setItem(REDIRECT_NONCE_KEY, nonce);
      const back = `${location.origin}${location.pathname}`;
      const query = new URLSearchParams({
        client_id: settings.clientId,
        redirect_uri: back,
        response_type: "id_token",
        scope: "openid email profile",
        nonce,
        state: nonce,
      });
      location.assign(
        `${settings.authorizationUrl ?? DEFAULT_AUTHORIZATION_URL}?${query}`,
      );
    },
    async redirectResult() {
      if (typeof location === "undefined" || !location.hash) return null;
      const answer = new URLSearchParams(location.hash.slice(1));
      const expected = sessionStorage.getItem(REDIRECT_NONCE_KEY);
      const token = answer.get("id_token");
      if (!token || !expected || answer.get("state") !== expected) return null;
      sessionStorage.removeItem(REDIRECT_NONCE_KEY);
      history.replaceState(null, "", `${location.pathname}${location.search}`);
      return token;
    },
  };
}
