// @vitest-environment node
// Accounts against the real glimmet-cloud service (Node's fetch, no CORS).
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { authorizedApiFetchWith } from "../../api/apiUrl.ts";
import {
  collector,
  device,
  recordingFetch,
  uniqueEmail,
} from "../testing/fixtures.ts";
import { startCloud, type RunningCloud } from "../testing/startCloud.mjs";
import { startGoogleFake } from "../testing/startGoogleFake.mjs";
import type { CloudUser } from "../types.ts";

let service: RunningCloud;
beforeAll(async () => {
  service = await startCloud();
});
afterAll(async () => {
  await service?.dispose();
});

const codeOf = (promise: Promise<unknown>) =>
  promise.then(
    () => "resolved",
    (error: { code?: string; message?: string }) => {
      // Account failures read as the hosted client's: "Firebase: ... (auth/...)."
      if (error.code?.startsWith("auth/")) {
        expect(error.message).toContain(`(${error.code})`);
      }
      return error.code;
    },
  );

describe("sign-in and the persisted session", { timeout: 20_000 }, () => {
  test("sign-up reports the user at once and again after a reload", async () => {
    const phone = device(service.baseUrl);
    const first = phone.client();
    const seen = collector<CloudUser | null>();
    first.auth.onUserChanged((user) => seen.push(user));
    await seen.until((user) => user === null);

    const email = uniqueEmail("neo");
    const result = await first.auth.signUpWithEmail(email, "secret-1");
    expect(result.isNewUser).toBe(true);
    expect(result.user).toMatchObject({
      email,
      emailVerified: false,
      isAnonymous: false,
      displayName: null,
      photoURL: null,
      tenantId: null,
      providerData: [{ providerId: "password", email }],
    });
    expect(await seen.until((user) => user !== null)).toMatchObject({
      uid: result.user.uid,
    });
    await first.close();

    const reloaded = phone.client();
    const afterReload = collector<CloudUser | null>();
    reloaded.auth.onUserChanged((user) => afterReload.push(user));
    const user = await afterReload.until(() => true);
    expect(user?.uid).toBe(result.user.uid);
    expect(afterReload.items).toHaveLength(1);

    const again = await reloaded.auth.signInWithEmail(email, "secret-1");
    expect(again.isNewUser).toBe(false);
    await reloaded.close();
  });

  test("anonymous sign-in, profile update and sign-out reach every listener", async () => {
    const phone = device(service.baseUrl);
    const client = phone.client();
    const seen = collector<CloudUser | null>();
    client.auth.onUserChanged((user) => seen.push(user));
    const guest = await client.auth.signInAnonymously();
    expect(guest.user).toMatchObject({ isAnonymous: true, email: null });
    await client.auth.signOut();
    expect(client.currentUser()).toBeNull();

    await client.auth.signUpWithEmail(uniqueEmail("trin"), "secret-1");
    await client.auth.updateProfile({
      displayName: "Trinity",
      photoURL: "https://example.test/t.png",
    });
    expect(client.currentUser()).toMatchObject({
      displayName: "Trinity",
      photoURL: "https://example.test/t.png",
    });
    await seen.until((user) => user?.displayName === "Trinity");
    await client.close();

    const reloaded = phone.client();
    expect(reloaded.currentUser()?.displayName).toBe("Trinity");
    await reloaded.auth.signOut();
    await reloaded.close();
    expect(phone.client().currentUser()).toBeNull();
  });

  test("account failures keep the service's auth codes", async () => {
    const client = device(service.baseUrl).client();
    const taken = uniqueEmail("taken");
    await client.auth.signUpWithEmail(taken, "secret-1");
    const cases: [string, () => Promise<unknown>, string][] = [
      [
        "address in use",
        () => client.auth.signUpWithEmail(taken, "secret-2"),
        "auth/email-already-in-use",
      ],
      [
        "malformed address",
        () => client.auth.signUpWithEmail("not-an-address", "secret-1"),
        "auth/invalid-email",
      ],
      [
        "five-character password",
        () => client.auth.signUpWithEmail(uniqueEmail("weak"), "12345"),
        "auth/weak-password",
      ],
      [
        "wrong password",
        () => client.auth.signInWithEmail(taken, "wrong-password"),
        "auth/invalid-credential",
      ],
      [
        "unknown address",
        () => client.auth.signInWithEmail(uniqueEmail("nobody"), "secret-1"),
        "auth/invalid-credential",
      ],
      [
        "forged custom token",
        () => client.auth.signInWithCustomToken("not.a.token"),
        "auth/invalid-custom-token",
      ],
      [
        "forged Google token",
        () => client.auth.signInWithGoogleIdToken("not.a.token"),
        "auth/invalid-credential",
      ],
      [
        "Google script unreachable (popup)",
        () => client.auth.signInWithGooglePopup(),
        "auth/network-request-failed",
      ],
      [
        "Google script unreachable (redirect)",
        () => client.auth.signInWithGoogleRedirect(),
        "auth/network-request-failed",
      ],
    ];
    for (const [label, run, code] of cases) {
      expect([label, await codeOf(run())]).toEqual([label, code]);
    }
    expect(await client.auth.getRedirectResult()).toBeNull();
    await client.close();
  });

  test("repeated wrong passwords are slowed down", async () => {
    // A service of its own: the failures slow down the address they come
    // from, which every test here shares.
    const own = await startCloud();
    const client = device(own.baseUrl).client();
    const email = uniqueEmail("brute");
    await client.auth.signUpWithEmail(email, "secret-1");
    await client.auth.signOut();
    const codes: unknown[] = [];
    for (let i = 0; i < 6; i++) {
      codes.push(await codeOf(client.auth.signInWithEmail(email, "nope-nope")));
    }
    expect(codes.slice(0, 5)).toEqual(Array(5).fill("auth/invalid-credential"));
    expect(codes[5]).toBe("auth/too-many-requests");
    await client.close();
    await own.dispose();
  });

  test("an unreachable service is a network failure, not a refusal", async () => {
    const client = device("http://127.0.0.1:9/cloud").client();
    expect(await codeOf(client.auth.signInAnonymously())).toBe(
      "auth/network-request-failed",
    );
    await client.close();
  });
});

describe("identity token", { timeout: 20_000 }, () => {
  test("is refreshed near expiry with one request in flight", async () => {
    let skew = 0;
    const requests = recordingFetch();
    const client = device(service.baseUrl).client({
      fetch: requests.fetch,
      now: () => Date.now() + skew,
    });
    const { user } = await client.auth.signInAnonymously();
    const first = await user.getIdToken();
    expect(requests.sent.filter((p) => p === "/v1/auth/refresh")).toHaveLength(
      0,
    );

    skew = 59 * 60 * 1000; // one minute before the hour-long token expires
    const tokens = await Promise.all([
      user.getIdToken(),
      client.auth.getIdToken(),
      client.currentUser()!.getIdToken(),
    ]);
    expect(requests.sent.filter((p) => p === "/v1/auth/refresh")).toHaveLength(
      1,
    );
    expect(new Set(tokens).size).toBe(1);

    // The refreshed token is accepted where the API checks it.
    skew = 0;
    const answer = await authorizedApiFetchWith(
      "/v1/auth/lookup",
      {
        method: "POST",
        body: "{}",
        headers: { "Content-Type": "application/json" },
      },
      { identity: client, apiUrl: (path) => service.baseUrl + path },
    );
    expect(answer.status).toBe(200);
    expect(((await answer.json()) as { user: { uid: string } }).user.uid).toBe(
      user.uid,
    );
    expect(tokens[0]).not.toBe("");
    expect(first).not.toBe("");
    expect(requests.sent.filter((p) => p === "/v1/auth/refresh")).toHaveLength(
      1,
    );
    await client.close();
  });

  test("a signed-out client has no token source user", async () => {
    const client = device(service.baseUrl).client();
    await expect(
      authorizedApiFetchWith(
        "/v1/auth/lookup",
        {},
        {
          identity: client,
          apiUrl: (path) => service.baseUrl + path,
        },
      ),
    ).rejects.toThrow("You must be signed in to use this Glimmet Den service.");
    await client.close();
  });
});

describe("account removal", { timeout: 20_000 }, () => {
  test("deleting the user signs out and frees the address", async () => {
    const client = device(service.baseUrl).client();
    const email = uniqueEmail("gone");
    await client.auth.signUpWithEmail(email, "secret-1");
    await client.auth.deleteUser();
    expect(client.currentUser()).toBeNull();
    expect(await codeOf(client.auth.signInWithEmail(email, "secret-1"))).toBe(
      "auth/invalid-credential",
    );
    await client.close();
  });

  test("an old sign-in must sign in again before deleting", async () => {
    const strict = await startCloud({ CLOUD_RECENT_LOGIN_SECONDS: "0" });
    try {
      const client = device(strict.baseUrl).client();
      await client.auth.signUpWithEmail(uniqueEmail("old"), "secret-1");
      await new Promise((resolve) => setTimeout(resolve, 1100));
      expect(await codeOf(client.auth.deleteUser())).toBe(
        "auth/requires-recent-login",
      );
      expect(client.currentUser()).not.toBeNull();
      await client.close();
    } finally {
      await strict.dispose();
    }
  });
});

describe("callables", { timeout: 20_000 }, () => {
  test("answer results and the callable codes", async () => {
    const client = device(service.baseUrl).client();
    await client.auth.signUpWithEmail(uniqueEmail("slug"), "secret-1");
    await client.auth.updateProfile({ displayName: "Slug Master" });
    const { slug } = await client.functions.ensurePublicProfile();
    expect(slug).toMatch(/slug/i);
    expect(await client.functions.ensurePublicProfile()).toEqual({ slug });
    expect(
      await codeOf(
        client.functions.exchangePlayGamesCode({ serverAuthCode: "x" }),
      ),
    ).toBe("functions/failed-precondition");
    await client.auth.signOut();
    expect(await codeOf(client.functions.ensurePublicProfile())).toBe(
      "functions/unauthenticated",
    );
    await client.close();
  });
});

describe("Google sign-in", { timeout: 20_000 }, () => {
  test("popup and redirect end in a sign-in with Google's identity token", async () => {
    const google = await startGoogleFake("google-user-1");
    const withGoogle = await startCloud(google.cloudEnv);
    try {
      // The seam hands over what Google's popup or redirect would bring back.
      const client = device(withGoogle.baseUrl).client({
        google: {
          popup: async () => google.token,
          redirect: async () => {},
          redirectResult: async () => google.token,
        },
      });
      const first = await client.auth.signInWithGooglePopup();
      expect(first).toMatchObject({
        isNewUser: true,
        providerId: "google.com",
      });
      expect(first.user).toMatchObject({
        email: "google-user-1@example.test",
        emailVerified: true,
        isAnonymous: false,
        providerData: [{ providerId: "google.com" }],
      });
      await client.auth.signOut();
      const again = await client.auth.getRedirectResult();
      expect(again).toMatchObject({
        isNewUser: false,
        user: { uid: first.user.uid },
      });
      await client.close();
    } finally {
      await withGoogle.dispose();
      await google.stop();
    }
  });
});
