// The age rules on the local calendar, and the warden's gate and
// verification against the real glimmet-cloud.
import { describe, expect, test, vi } from "vitest";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import {
  device,
  eventually,
  uniqueEmail,
} from "../../foundation/cloud/testing/fixtures.ts";
import { memoryStorage } from "../../foundation/cloud/testing/fixtures.ts";
import { browserAccountSession } from "../testing/browserSession.ts";
import {
  INVALID_DOB,
  TOO_OLD,
  TOO_OLD_HINT,
  TOO_YOUNG,
  DOB_REQUIRED,
  ageFromDob,
  ageGroup,
  ageHint,
  dobRange,
  untilAfterMidnight,
  verifyRefusal,
} from "./ageRules.ts";
import {
  AgeWarden,
  CLOUD_VERIFIED_TOAST,
  VERIFIED_TOAST,
} from "./ageWarden.ts";

const day = (y: number, m: number, d: number, h = 12) =>
  new Date(y, m - 1, d, h);

describe("age rules", () => {
  test.each([
    ["2013-06-15", day(2026, 6, 15), 13], // birthday today
    ["2013-06-16", day(2026, 6, 15), 12], // birthday tomorrow
    ["2008-02-29", day(2026, 2, 28), 17],
    ["2008-02-29", day(2026, 3, 1), 18],
    ["2023-02-30", day(2026, 1, 1), null], // no such day
    ["15/06/2013", day(2026, 1, 1), null],
    ["", day(2026, 1, 1), null],
  ])("%s on %s is %s", (dob, today, age) => {
    expect(ageFromDob(dob, today)).toBe(age);
  });

  test.each([
    [null, "unknown", INVALID_DOB, INVALID_DOB],
    [9, "unknown", TOO_YOUNG, TOO_YOUNG],
    [10, "under13", null, null],
    [12, "under13", null, null],
    [13, "age13Plus", null, null],
    [120, "age13Plus", null, null],
    [121, "unknown", TOO_OLD_HINT, TOO_OLD],
  ] as const)("age %s: group %s, hint %s", (age, group, hint, refusal) => {
    const today = day(2026, 6, 15);
    expect(ageGroup(age)).toBe(group);
    expect(ageHint(age)).toBe(hint);
    const dob = age === null ? "2026-13-01" : `${2026 - age}-06-15`;
    expect(verifyRefusal(dob, today)).toBe(refusal);
  });

  test("no date is required; the field spans 120 to 10 years ago", () => {
    expect(verifyRefusal("", day(2026, 6, 15))).toBe(DOB_REQUIRED);
    expect(dobRange(day(2026, 6, 15))).toEqual({
      min: "1906-06-15",
      max: "2016-06-15",
    });
  });

  test("the day timer fires one second after the next local midnight", () => {
    expect(untilAfterMidnight(new Date(2026, 5, 15, 23, 59, 0))).toBe(61_000);
  });
});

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
    expect(toasts).toEqual([VERIFIED_TOAST]);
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
    expect(toasts).toEqual([CLOUD_VERIFIED_TOAST]);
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
