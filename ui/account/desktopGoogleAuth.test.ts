import { describe, expect, test } from "vitest";
import type { SignInResult } from "../foundation/cloud/index.ts";
import type { DesktopBridge } from "../foundation/platform/platform.ts";
import {
  DesktopGoogleAuthError,
  normaliseDesktopError,
  signInWithDesktopGoogle,
} from "./desktopGoogleAuth.ts";

describe("a host failure in one shape", () => {
  const record = {
    code: "desktop-google-auth/oauth-error",
    message: "Google OAuth failed: access_denied",
    oauthError: "access_denied",
    oauthErrorDescription: null,
  };
  test.each([
    ["record", record, record.code, record.message, "access_denied"],
    [
      "record without message",
      { code: "desktop-google-auth/timeout", message: "" },
      "desktop-google-auth/timeout",
      "Desktop Google sign-in failed.",
      null,
    ],
    [
      "record of another feature",
      { code: "auth/other", message: "m" },
      "desktop-google-auth/failed",
      "Desktop Google sign-in could not be completed. Please try again.",
      null,
    ],
    [
      "text",
      "desktop-google-auth/in-progress: Another Google sign-in is already active.",
      "desktop-google-auth/in-progress",
      "Another Google sign-in is already active.",
      null,
    ],
    [
      "text with colons in the message",
      "desktop-google-auth/network:  a: b ",
      "desktop-google-auth/network",
      "a: b",
      null,
    ],
    [
      "text without message",
      "desktop-google-auth/timeout:",
      "desktop-google-auth/timeout",
      "Desktop Google sign-in failed.",
      null,
    ],
    [
      "text without colon",
      "desktop-google-auth/timeout",
      "desktop-google-auth/timeout",
      "Desktop Google sign-in failed.",
      null,
    ],
    [
      "error object with text",
      new Error("desktop-google-auth/listener-failed: could not start"),
      "desktop-google-auth/listener-failed",
      "could not start",
      null,
    ],
    [
      "other text",
      "boom: bang",
      "desktop-google-auth/failed",
      "Desktop Google sign-in could not be completed. Please try again.",
      null,
    ],
    [
      "nothing useful",
      42,
      "desktop-google-auth/failed",
      "Desktop Google sign-in could not be completed. Please try again.",
      null,
    ],
  ])("%s", (_, failure, code, message, oauthError) => {
    const error = normaliseDesktopError(failure);
    expect(error).toBeInstanceOf(DesktopGoogleAuthError);
    expect([error.code, error.message, error.oauthError]).toEqual([
      code,
      message,
      oauthError,
    ]);
  });
});

describe("desktop sign-in steps", () => {
  const signedIn = { isNewUser: true } as SignInResult;
  const tokens: string[] = [];
  const auth = {
    signInWithGoogleIdToken: async (token: string) => {
      tokens.push(token);
      return signedIn;
    },
  };
  const bridge = (answer: () => Promise<unknown>) => {
    const calls: unknown[] = [];
    const value: DesktopBridge = {
      invoke: (command, args) => {
        calls.push([command, args]);
        return answer();
      },
    };
    return { value, calls };
  };
  const codeOf = (promise: Promise<unknown>) =>
    promise.then(
      () => "signed in",
      (error: DesktopGoogleAuthError) => error.code,
    );

  test("without a bridge, client id or token the sign-in stops with its code", async () => {
    const ok = bridge(async () => ({ idToken: "t" }));
    expect(await codeOf(signInWithDesktopGoogle(undefined, "id", auth))).toBe(
      "desktop-google-auth/unavailable",
    );
    expect(await codeOf(signInWithDesktopGoogle(ok.value, "  ", auth))).toBe(
      "desktop-google-auth/not-configured",
    );
    expect(ok.calls).toEqual([]);
    const empty = bridge(async () => ({}));
    expect(await codeOf(signInWithDesktopGoogle(empty.value, "id", auth))).toBe(
      "desktop-google-auth/missing-id-token",
    );
    expect(tokens).toEqual([]);
  });

  test("the trimmed client id goes to the host and its token to the account service", async () => {
    const ok = bridge(async () => ({ idToken: "google-token" }));
    expect(await signInWithDesktopGoogle(ok.value, " id.example ", auth)).toBe(
      signedIn,
    );
    expect(ok.calls).toEqual([
      ["google_oauth_desktop", { clientId: "id.example" }],
    ]);
    expect(tokens).toEqual(["google-token"]);
  });

  test("a rejection of the host arrives normalised", async () => {
    const busy = bridge(() =>
      Promise.reject(
        "desktop-google-auth/in-progress: Another Google sign-in is already active.",
      ),
    );
    const error = await signInWithDesktopGoogle(busy.value, "id", auth).catch(
      (e: DesktopGoogleAuthError) => e,
    );
    expect(error).toMatchObject({
      code: "desktop-google-auth/in-progress",
      message: "Another Google sign-in is already active.",
    });
  });
});
