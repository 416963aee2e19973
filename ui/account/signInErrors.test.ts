import { describe, expect, test } from "vitest";
import { CloudError } from "../foundation/cloud/index.ts";
import {
  MESSAGES,
  emailErrorMessage,
  providerErrorOutcome,
} from "./signInErrors.ts";

const failure = (code: string, message = `Firebase: Error (${code}).`) =>
  new CloudError(code, message);

describe("e-mail sign-in messages", () => {
  test.each([
    ["auth/email-already-in-use", MESSAGES.emailInUse],
    ["auth/invalid-email", MESSAGES.invalidEmail],
    ["auth/weak-password", MESSAGES.weakPassword],
    ["auth/user-not-found", MESSAGES.wrongCredentials],
    ["auth/wrong-password", MESSAGES.wrongCredentials],
    ["auth/invalid-credential", MESSAGES.wrongCredentials],
    ["auth/too-many-requests", "Firebase: Error (auth/too-many-requests)."],
    [
      "auth/network-request-failed",
      "Firebase: Error (auth/network-request-failed).",
    ],
  ])("%s", (code, message) => {
    expect(emailErrorMessage(failure(code))).toBe(message);
  });
});

describe("Google and Play Games failures", () => {
  const desktop = (code: string, message = "") =>
    Object.assign(new Error(message), { code });
  test.each([
    // [case, error, on desktop, message, redirect button, logged]
    [
      "desktop cancel",
      desktop("desktop-google-auth/cancelled"),
      true,
      null,
      false,
      false,
    ],
    [
      "desktop not configured",
      desktop("desktop-google-auth/not-configured", "x"),
      true,
      MESSAGES.desktopNotConfigured,
      false,
      true,
    ],
    [
      "desktop in progress",
      desktop("desktop-google-auth/in-progress", "x"),
      true,
      MESSAGES.desktopInProgress,
      false,
      true,
    ],
    [
      "desktop timeout keeps its text",
      desktop(
        "desktop-google-auth/timeout",
        "Google sign-in timed out. Please try again.",
      ),
      true,
      "Google sign-in timed out. Please try again.",
      false,
      true,
    ],
    [
      "desktop failure without text",
      desktop("desktop-google-auth/failed"),
      true,
      MESSAGES.desktopFailed,
      false,
      true,
    ],
    [
      "desktop code off the desktop",
      desktop("desktop-google-auth/in-progress", "busy"),
      false,
      "busy",
      true,
      true,
    ],
    [
      "popup blocked",
      failure("auth/popup-blocked"),
      false,
      MESSAGES.popupBlocked,
      true,
      true,
    ],
    [
      "popup closed",
      failure("auth/popup-closed-by-user"),
      false,
      null,
      false,
      false,
    ],
    [
      "popup closed named only in the text",
      new Error("Firebase: Error (auth/popup-closed-by-user)."),
      false,
      null,
      false,
      false,
    ],
    [
      "popup superseded",
      failure("auth/cancelled-popup-request"),
      false,
      null,
      false,
      false,
    ],
    [
      "games cancelled",
      desktop("play-games/cancelled", "x"),
      false,
      null,
      false,
      false,
    ],
    [
      "games in progress",
      desktop("play-games/in-progress", "x"),
      false,
      null,
      false,
      false,
    ],
    [
      "403 in the text",
      new Error("Request failed with status 403"),
      false,
      MESSAGES.forbidden,
      true,
      true,
    ],
    [
      "forbidden code",
      desktop("auth/forbidden", "no"),
      false,
      MESSAGES.forbidden,
      true,
      true,
    ],
    [
      "not loaded",
      new Error("Google Identity Services is not loaded"),
      false,
      "Google Identity Services is not loaded",
      true,
      true,
    ],
    ["no text at all", {}, false, MESSAGES.googleFailed, true, true],
  ])("%s", (_, error, onDesktop, message, redirect, logged) => {
    const outcome = providerErrorOutcome(error, onDesktop);
    expect(outcome.message).toBe(message);
    expect(outcome.showRedirectButton).toBe(redirect);
    expect(outcome.logAs !== null).toBe(logged);
  });
});
