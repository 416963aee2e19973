// The browser Google seam fails with the hosted client's codes when it
// cannot do its job, so sign-in screens show the usual messages.
import { describe, expect, test } from "vitest";
import { googleIdentityServicesProvider } from "./googleProvider.ts";

const codeOf = (promise: Promise<unknown>) =>
  promise.then(
    () => "resolved",
    (error: { code?: string }) => error.code,
  );

describe("Google sign-in seam", () => {
  test("a script that does not load is a network failure", async () => {
    const provider = googleIdentityServicesProvider({
      clientId: "client.apps.example",
      scriptUrl: "http://127.0.0.1:9/gsi/client",
      loadTimeoutMs: 50,
    });
    expect(await codeOf(provider.popup())).toBe("auth/network-request-failed");
    expect(await codeOf(provider.redirect())).toBe(
      "auth/network-request-failed",
    );
    // A failed load may be tried again later: no script tag is left behind.
    expect(document.querySelectorAll("script")).toHaveLength(0);
  });

  test("without a client id Google sign-in is not allowed", async () => {
    const provider = googleIdentityServicesProvider({
      clientId: "",
      scriptUrl: "http://127.0.0.1:9/gsi/client",
    });
    expect(await codeOf(provider.popup())).toBe("auth/operation-not-allowed");
  });

  test("a redirect result needs the matching state and is read once", async () => {
    const provider = googleIdentityServicesProvider({
      clientId: "client.apps.example",
      scriptUrl: "http://127.0.0.1:9/gsi/client",
    });
    sessionStorage.setItem("glimmet_den_google_redirect_nonce", "n-1");
    history.replaceState(null, "", "/app#id_token=forged&state=other");
    expect(await provider.redirectResult()).toBeNull();
    history.replaceState(null, "", "/app#id_token=google-token&state=n-1");
    expect(await provider.redirectResult()).toBe("google-token");
    expect(location.hash).toBe("");
    expect(await provider.redirectResult()).toBeNull();
  });
});
