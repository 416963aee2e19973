// The account session against the real glimmet-cloud service: sign-in
// messages, the per-account reset and the account document.
import {
  afterAll,
  afterEach,
  beforeAll,
  describe,
  expect,
  test,
  vi,
} from "vitest";
import {
  device,
  eventually,
  recordingFetch,
  uniqueEmail,
} from "../foundation/cloud/testing/fixtures.ts";
import {
  startCloud,
  type RunningCloud,
} from "../foundation/cloud/testing/startCloud.mjs";
import type { CloudClient } from "../foundation/cloud/index.ts";
import { registerAccountReset } from "./accountReset.ts";
import type { AccountSession } from "./accountSession.ts";
import { browserAccountSession } from "./testing/browserSession.ts";
import { MESSAGES } from "./signInErrors.ts";
import { localDateText } from "../foundation/dates/localDate.ts";

let service: RunningCloud;
beforeAll(async () => {
  service = await startCloud();
});
afterAll(async () => {
  await service?.dispose();
});

const open: { session: AccountSession; client: CloudClient }[] = [];
afterEach(async () => {
  for (const { session, client } of open.splice(0)) {
    session.stop();
    await client.close();
  }
  localStorage.clear();
});

function session(client: CloudClient, startPath = "/app") {
  const signedIn: string[] = [];
  const started = browserAccountSession(client, startPath);
  started.setSignedInHandler(() => signedIn.push("home"));
  open.push({ session: started, client });
  return { ...started, signedIn };
}

const quiet = () => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
};

describe("sign-in against the account service", { timeout: 30_000 }, () => {
  test("bad input and refused sign-ins end idle with their message beside the field and no account", async () => {
    quiet();
    const phone = device(service.baseUrl);
    const s = session(phone.client());
    const { actions, store } = s;
    await eventually(() => !store.get().authLoading, "sign-in state known");

    await actions.signInWithEmail("neo@example.test", "secret1", "Neo");
    expect(store.get().fieldError).toEqual({
      field: "terms",
      text: MESSAGES.termsRequired,
    });
    expect(store.get().termsFocusRequest).toBe(1);

    actions.setTermsAccepted(true);
    expect(store.get().fieldError).toBeNull();
    const cases: [string, string, string, string, string][] = [
      ["", "secret1", "Neo", "email", MESSAGES.credentialsRequired],
      ["neo@example.test", "", "Neo", "password", MESSAGES.credentialsRequired],
      ["neo@example.test", "secret1", " ", "name", MESSAGES.nameRequired],
      ["neo@example.test", "12345", "Neo", "password", MESSAGES.weakPassword],
      ["no-at-sign", "secret1", "Neo", "email", MESSAGES.invalidEmail],
    ];
    for (const [email, password, name, field, text] of cases) {
      await actions.signInWithEmail(email, password, name);
      expect(store.get()).toMatchObject({
        fieldError: { field, text },
        message: null,
        busy: null,
      });
    }
    expect(store.get().user).toBeNull();
    // Editing another field keeps the refusal; editing its own clears it.
    actions.fieldEdited("password");
    expect(store.get().fieldError?.field).toBe("email");
    actions.fieldEdited("email");
    expect(store.get().fieldError).toBeNull();

    const email = uniqueEmail("taken");
    await phone.client().auth.signUpWithEmail(email, "secret1");
    await phone.client().auth.signOut();
    await eventually(() => store.get().user === null, "signed out");
    await actions.signInWithEmail(email, "secret1", "Neo");
    expect(store.get().fieldError).toEqual({
      field: "email",
      text: MESSAGES.emailInUse,
    });

    actions.setMode("login");
    expect(store.get().termsAccepted).toBe(false);
    await actions.signInWithEmail(email, "wrong-one", "");
    expect(store.get()).toMatchObject({
      fieldError: { field: "password", text: MESSAGES.wrongCredentials },
      message: null,
      busy: null,
    });
    expect(store.get().user).toBeNull();
    expect(s.signedIn).toEqual([]);
  });

  test("a service that cannot be reached ends the sign-in with the network message", async () => {
    quiet();
    const offline = device("http://127.0.0.1:9/cloud");
    const { actions, store } = session(offline.client());
    actions.setMode("login");
    await actions.signInWithEmail("neo@example.test", "secret1", "");
    expect(store.get().message).toBe(
      "Firebase: Error (auth/network-request-failed).",
    );
    expect(store.get().busy).toBeNull();
  });

  test("sign-up creates the account document, loads the profile and records the visit once", async () => {
    quiet();
    const recording = recordingFetch();
    const phone = device(service.baseUrl);
    const client = phone.client({ fetch: recording.fetch });
    const s = session(client);
    const email = uniqueEmail("neo");
    s.actions.setTermsAccepted(true);
    await s.actions.signInWithEmail(` ${email} `, "secret1", " Neo ");
    expect(s.store.get().message).toBeNull();
    expect(s.signedIn).toEqual(["home"]);
    const uid = s.store.get().user!.uid;
    await eventually(
      () => s.store.get().accountRecord?.["createdAt"] !== undefined,
      "account document with createdAt",
    );
    expect(s.store.get().accountRecord).toMatchObject({
      uid,
      email,
      displayName: "Neo",
    });
    expect(s.store.get().profileLoaded).toBe(true);

    // Today's visit reaches the document through the debounced sync ...
    const today = localDateText(new Date());
    await eventually(
      () =>
        JSON.stringify(s.store.get().accountRecord?.["visitLog"]) ===
        JSON.stringify([today]),
      "visit log written",
    );
    // ... and its snapshot, equal to the written values, writes nothing more.
    // (The local copy shows the visit before the service has it: wait for the commit.)
    await client.db.waitForPendingWrites();
    const commits = () =>
      recording.sent.filter((path) => path === "/v1/documents/commit").length;
    const settled = commits();
    await new Promise((resolve) => setTimeout(resolve, 2_600));
    expect(commits()).toBe(settled);
  });

  test("a guest becoming a full account resets every joined store and drops the legacy keys", async () => {
    quiet();
    const resets: (string | null)[] = [];
    const leave = registerAccountReset("test-store", (key) => resets.push(key));
    try {
      const phone = device(service.baseUrl);
      const member = uniqueEmail("member");
      const seed = phone.client();
      const { user } = await seed.auth.signUpWithEmail(member, "secret1");
      await seed.auth.signOut();
      await seed.close();
      localStorage.setItem("glimmet_den_badges_guest", '["welcome","guest"]');
      localStorage.setItem(
        `glimmet_den_synced_accounts_${user.uid}`,
        '[{"email":"cal@example.test"}]',
      );

      const s = session(phone.client(), "/home-guest");
      await eventually(() => s.store.get().user !== null, "guest signed in");
      const guest = s.store.get().user!;
      expect(guest.isAnonymous).toBe(true);
      expect(s.signedIn).toEqual(["home"]);
      expect(s.store.get().fields.badges).toEqual(["welcome", "guest"]);
      await eventually(() => s.store.get().profileLoaded, "guest profile");

      for (const key of ["glimmet_den_badges", "glimmet_den_active_chat"])
        localStorage.setItem(key, "left over");
      await s.actions.leaveGuestMode(() => {});
      await eventually(() => s.store.get().user === null, "guest left");
      expect(s.store.get().profileLoaded).toBe(false);

      s.actions.setMode("login");
      await s.actions.signInWithEmail(member, "secret1", "");
      expect(s.store.get().user?.uid).toBe(user.uid);
      expect(resets).toEqual([
        `${guest.uid}:anonymous`,
        null,
        `${user.uid}:authenticated`,
      ]);
      expect(localStorage.getItem("glimmet_den_badges")).toBeNull();
      expect(localStorage.getItem("glimmet_den_active_chat")).toBeNull();
      expect(s.store.get().fields.badges).toEqual([]);
      expect(s.store.get().syncedAccounts).toEqual([
        { email: "cal@example.test" },
      ]);
      expect(s.store.get().fullAccountUid).toBe(user.uid);
    } finally {
      leave();
    }
  });
});
