// The age gate and verification against the real glimmet-cloud.
import { describe, expect, test, vi } from "vitest";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import {
  device,
  eventually,
  uniqueEmail,
} from "../../foundation/cloud/testing/fixtures.ts";
import { memoryStorage } from "../../foundation/cloud/testing/fixtures.ts";
import type { CloudUser } from "../../foundation/cloud/index.ts";
import { createAccountStore, initialAccountState } from "../accountState.ts";
import { browserAccountSession } from "../testing/browserSession.ts";
import { userKeyOf } from "../userKey.ts";
import { TOO_YOUNG } from "./ageRules.ts";
import {
  AgeWarden,
  CLOUD_VERIFIED_TOAST,
  VERIFIED_TOAST,
} from "./ageWarden.ts";

const day = (y: number, m: number, d: number, h = 12) =>
  new Date(y, m - 1, d, h);

const cloud = cloudPerFile();

async function member() {
  const client = cloud.keep(device(cloud.service.baseUrl).client());
  const session = browserAccountSession(client);
  await client.auth.signUpWithEmail(uniqueEmail("age"), "secret-pass-1");
  await eventually(() => session.store.get().profileLoaded, "profile loaded");
  return { client, session };
}

describe("the age warden", { timeout: 30_000 }, () => {
  test("asks a new member once, verifies into the account and this device", async () => {
    const { client, session } = await member();
    const storage = memoryStorage();
    const toasts: string[] = [];
    const warden = new AgeWarden({
      store: session.store,
      db: client.db,
      storage,
      now: () => day(2026, 6, 15),
      notify: (n) => void toasts.push(n.text),
    });
    expect(warden.get()).toMatchObject({
      kind: "member",
      asking: true,
      group: "unknown",
    });
    expect(await warden.verifyAge("2017-06-16")).toBe(TOO_YOUNG);
    expect(await warden.verifyAge("2010-06-15")).toBeNull();
    expect(warden.get()).toMatchObject({
      asking: false,
      age: 16,
      group: "age13Plus",
    });
    expect(toasts).toEqual([VERIFIED_TOAST.text]);
    const uid = client.currentUser()!.uid;
    expect(
      (await client.db.getDoc(`users/${uid}`, "server")).data(),
    ).toMatchObject({
      isAgeVerified: true,
      age: 16,
      dob: "2010-06-15",
    });
    expect(storage.get(`glimmet_den_age_verified_${uid}`)).toBe("true");
    expect(storage.get(`glimmet_den_user_dob_${uid}`)).toBe("2010-06-15");
    warden.stop();
    session.stop();
  });

  test("signing out while the cloud write runs leaves no local keys", async () => {
    const { client, session } = await member();
    const storage = memoryStorage();
    const warden = new AgeWarden({
      store: session.store,
      db: client.db,
      storage,
      now: () => day(2026, 6, 15),
      notify: () => {},
    });
    const uid = client.currentUser()!.uid;
    const verifying = warden.verifyAge("2000-01-01");
    await client.auth.signOut();
    await verifying;
    expect(storage.get(`glimmet_den_age_verified_${uid}`)).toBeNull();
    expect(storage.get(`glimmet_den_user_age_${uid}`)).toBeNull();
    warden.stop();
    session.stop();
  });

  test("another device's verification passes the gate with the cloud toast", async () => {
    const { client, session } = await member();
    const uid = client.currentUser()!.uid;
    await client.db.setDoc(
      `users/${uid}`,
      { isAgeVerified: true, age: 20, dob: "2006-01-01" },
      { merge: true },
    );
    await eventually(
      () => session.store.get().accountRecord?.["isAgeVerified"] === true,
      "the record follows the document",
    );
    const storage = memoryStorage();
    const toasts: string[] = [];
    const warden = new AgeWarden({
      store: session.store,
      db: client.db,
      storage,
      now: () => day(2026, 6, 15),
      notify: (n) => void toasts.push(n.text),
    });
    expect(warden.get()).toMatchObject({ asking: false, age: 20 });
    expect(toasts).toEqual([CLOUD_VERIFIED_TOAST.text]);
    expect(storage.get(`glimmet_den_age_verified_${uid}`)).toBe("true");
    warden.stop();
    session.stop();
  });

  test("a 13th birthday turns the group at local midnight without a reload", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { client, session } = await member();
    let now = day(2026, 6, 14, 23);
    let fire = () => {};
    const warden = new AgeWarden({
      store: session.store,
      db: client.db,
      storage: memoryStorage(),
      now: () => now,
      notify: () => {},
      setTimer: (run) => {
        fire = run;
        return () => {};
      },
    });
    await warden.verifyAge("2013-06-15");
    expect(warden.get().group).toBe("under13");
    now = day(2026, 6, 15, 0);
    fire();
    expect(warden.get()).toMatchObject({ age: 13, group: "age13Plus" });
    warden.stop();
    session.stop();
  });
});

test("a restricted mode's ask opens the dialog before the profile loads, for full accounts only", async () => {
  const store = createAccountStore(initialAccountState(false));
  const writes: unknown[] = [];
  const warden = new AgeWarden({
    store,
    db: { setDoc: async (_path, data) => void writes.push(data) },
    storage: memoryStorage(),
    now: () => day(2026, 6, 15),
    notify: () => {},
  });
  const signIn = (uid: string, isAnonymous: boolean) =>
    store.set({
      user: { uid, isAnonymous, email: null } as CloudUser,
      userKey: userKeyOf({ uid, isAnonymous }),
      authLoading: false,
      profileLoaded: false,
    });
  signIn("guest-1", true);
  warden.askAge();
  expect(warden.get()).toMatchObject({ kind: "guest", asking: false });
  signIn("member-1", false);
  expect(warden.get()).toMatchObject({ kind: "none", asking: false });
  warden.askAge();
  expect(warden.get()).toMatchObject({ kind: "none", asking: true });
  // Another account is not asked on the first one's behalf.
  signIn("member-2", false);
  expect(warden.get().asking).toBe(false);
  warden.askAge();
  expect(await warden.verifyAge("2000-01-01")).toBeNull();
  expect(warden.get().asking).toBe(false);
  expect(writes).toEqual([{ isAgeVerified: true, age: 26, dob: "2000-01-01" }]);
  warden.stop();
});
