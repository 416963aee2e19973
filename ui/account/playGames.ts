/**
 * Play Games sign-in: a server auth code from the mobile shell, or in a
 * browser from Google Identity Services' authorisation-code popup; the
 * `exchangePlayGamesCode` callable turns it into a custom token.
 */
import type {
  CloudAuth,
  CloudFunctions,
  SignInResult,
} from "../foundation/cloud/index.ts";
import type { MobileShellAccount } from "./mobileShellAccount.ts";

export class PlayGamesSignInError extends Error {
  readonly code: string;
  constructor(code: string, message: string) {
    super(message);
    this.name = "PlayGamesSignInError";
    this.code = code;
  }
}

/** The server auth code from the shell's Play Games sign-in. */
export async function shellPlayGamesCode(
  shell: MobileShellAccount | undefined,
): Promise<string> {
  if (!shell)
    throw new Error("Play Games sign-in is only available on Android");
  const result = await shell.playGamesSignIn();
  const { serverAuthCode, ...shown } = result;
  console.log("PLAY GAMES RESULT:", {
    ...shown,
    hasServerAuthCode: Boolean(serverAuthCode),
  });
  if (!result.success) {
    const code = result.cancelled
      ? "play-games/cancelled"
      : result.inProgress
        ? "play-games/in-progress"
        : "play-games/sign-in-failed";
    throw new PlayGamesSignInError(
      code,
      result.error || "Play Games sign-in failed",
    );
  }
  if (!serverAuthCode) {
    throw new Error("Play Games returned no server auth code");
  }
  return serverAuthCode;
}

interface CodeClientAnswer {
  readonly code?: string;
  readonly error?: string;
  readonly error_description?: string;
}

interface GoogleOAuth2 {
  initCodeClient(config: {
    client_id: string;
    scope: string;
    ux_mode: "popup";
    callback: (answer: CodeClientAnswer) => void;
    error_callback?: (error: { type?: string; message?: string }) => void;
  }): { requestCode(): void };
}

type GoogleWindow = { google?: { accounts?: { oauth2?: GoogleOAuth2 } } };

/** The authorisation code from Google Identity Services' popup (browser). */
export function browserPlayGamesCode(
  settings: { clientId: string; scope: string },
  win: GoogleWindow = globalThis as GoogleWindow,
): Promise<string> {
  const oauth2 = win.google?.accounts?.oauth2;
  if (!oauth2) {
    return Promise.reject(new Error("Google Identity Services is not loaded"));
  }
  return new Promise((resolve, reject) => {
    const client = oauth2.initCodeClient({
      client_id: settings.clientId,
      scope: settings.scope,
      ux_mode: "popup",
      callback: (answer) => {
        if (answer.error) {
          reject(answer);
        } else if (!answer.code) {
          reject(new Error("Google returned no Play Games authorization code"));
        } else {
          resolve(answer.code);
        }
      },
      error_callback: (error) =>
        reject(
          error.type === "popup_closed"
            ? new PlayGamesSignInError(
                "play-games/cancelled",
                error.message ?? "Popup window closed",
              )
            : error,
        ),
    });
    client.requestCode();
  });
}

/** Exchanges the code and signs in; the player's name and avatar go to the profile. */
export async function completePlayGamesSignIn(
  code: string,
  redirectUri: string | undefined,
  auth: Pick<CloudAuth, "signInWithCustomToken" | "updateProfile">,
  functions: Pick<CloudFunctions, "exchangePlayGamesCode">,
): Promise<SignInResult> {
  const answer = await functions.exchangePlayGamesCode({
    serverAuthCode: code,
    ...(redirectUri !== undefined ? { redirectUri } : {}),
  });
  if (!answer?.customToken) {
    throw new Error("Cloud Function returned no Firebase custom token");
  }
  const result = await auth.signInWithCustomToken(answer.customToken);
  const { displayName, avatarUrl } = answer.player ?? {};
  if (displayName || avatarUrl) {
    await auth.updateProfile({
      displayName: displayName || result.user.displayName,
      photoURL: avatarUrl || result.user.photoURL,
    });
  }
  return result;
}
