// Removing an account's data against the real glimmet-cloud: everything the
// account owns goes, a partial purge is never reported as success, and a
// deletion the service would refuse stops before anything is deleted.
import { describe, expect, test, vi } from "vitest";
import { cloudPerFile } from "../../foundation/cloud/testing/cloudPerFile.ts";
import {
  device,
  recordingFetch,
  uniqueEmail,
} from "../../foundation/cloud/testing/fixtures.ts";
import type { CloudClient } from "../../foundation/cloud/index.ts";
import {
  OFFLINE,
  RemovalRefused,
  SECURITY_TIMEOUT,
  deleteAccount,
  deleteEverything,
  type DeletionStep,
  type RemovalDeps,
} from "./accountRemoval.ts";
import {
  BATCH_LIMIT,
  PurgeError,
  USER_SUBCOLLECTIONS,
  purgeUserData,
} from "./purgeUserData.ts";

const cloud = cloudPerFile();
const PASSWORD = "secret-pass-1";

/** A member with a conversation, its messages, a share and a document in every subcollection. */
async function memberWithData(client: CloudClient, messages = 3) {
  const email = uniqueEmail("removal");
  const { user } = await client.auth.signUpWithEmail(email, PASSWORD);
  const uid = user.uid;
  const db = client.db;
  await db.setDoc(`users/${uid}`, { uid, displayName: "Ada" });
  const chat = db.newDocumentPath("chats");
  await db.setDoc(chat, { userId: uid, title: "Beetles", isChaos: false });
  for (let start = 0; start < messages; start += BATCH_LIMIT) {
    const batch = db.batch();
    for (let i = start; i < Math.min(messages, start + BATCH_LIMIT); i++)
      batch.set(`${chat}/messages/m${i}`, { role: "user", content: `#${i}` });
    await batch.commit();
  }
  const shareId = crypto.randomUUID();
  await db
    .batch()
    .set(`publicShares/${shareId}`, { title: "Beetles", messages: [] })
    .set(`users/${uid}/shares/${shareId}`, { shareId })
    .commit();
  for (const name of USER_SUBCOLLECTIONS)
    await db.setDoc(`users/${uid}/${name}/one`, { kept: true });
  return { email, uid, chat, shareId };
}

/** Every document the member could still read, by the paths that held data. */
async function remaining(client: CloudClient, uid: string, chat: string) {
  const db = client.db;
  const found: string[] = [];
  const chats = await db.getDocs(
    { collection: "chats", where: [{ field: "userId", value: uid }] },
    "server",
  );
  found.push(...chats.docs.map((d) => d.path));
  for (const name of USER_SUBCOLLECTIONS) {
    const docs = await db.getDocs(
      { collection: `users/${uid}/${name}` },
      "server",
    );
    found.push(...docs.docs.map((d) => d.path));
  }
  if ((await db.getDoc(`users/${uid}`, "server")).exists())
    found.push(`users/${uid}`);
  const messages = await db
    .getDocs({ collection: `${chat}/messages` }, "server")
    .catch(() => ({ docs: [] }));
  found.push(...messages.docs.map((d) => d.path));
  return found;
}

function removal(
  client: CloudClient,
  changes: Partial<RemovalDeps> = {},
): RemovalDeps {
  return {
    auth: client.auth,
    db: client.db,
    online: () => true,
    forgetLocalData: () => {},
    recentLoginSeconds: 300,
    pause: async () => {},
    ...changes,
  };
}

describe("purging an account", { timeout: 60_000 }, () => {
  test("removes conversations, messages, shares and every subcollection in batches of at most 500", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const recording = recordingFetch();
    const bodies: number[] = [];
    const client = cloud.keep(
      device(cloud.service.baseUrl).client({
        fetch: async (input, init) => {
          if (String(input).endsWith("/documents/commit"))
            bodies.push(JSON.parse(String(init?.body)).writes.length);
          return recording.fetch(input, init);
        },
      }),
    );
    const member = await memberWithData(client, BATCH_LIMIT + 20);
    bodies.length = 0;
    await purgeUserData(client.db, member.uid);
    expect(await remaining(client, member.uid, member.chat)).toEqual([]);
    // 520 messages: one full batch of 500, never more.
    expect(Math.max(...bodies)).toBe(BATCH_LIMIT);
    const stranger = cloud.keep(device(cloud.service.baseUrl).client());
    expect(
      (
        await stranger.db.getDoc(`publicShares/${member.shareId}`, "server")
      ).exists(),
    ).toBe(false);
  });

  test("a purge that cannot reach the service fails and names what it left", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    const dead = cloud.keep(device("http://127.0.0.1:9/cloud").client());
    const failure = await purgeUserData(dead.db, "someone").catch(
      (e: unknown) => e,
    );
    expect(failure).toBeInstanceOf(PurgeError);
    expect((failure as PurgeError).failed).toEqual(
      expect.arrayContaining([
        "conversations",
        "public shares",
        "subcollection pets",
      ]),
    );
    // The account document is not touched while anything under it remains.
    expect((failure as PurgeError).failed).not.toContain("account document");
  });
});

describe("Delete Everything", { timeout: 60_000 }, () => {
  test("erases the cloud data and keeps the person signed in", async () => {
    const client = cloud.keep(device(cloud.service.baseUrl).client());
    const member = await memberWithData(client);
    const forgot: number[] = [];
    await deleteEverything(
      removal(client, { forgetLocalData: () => void forgot.push(1) }),
    );
    expect(await remaining(client, member.uid, member.chat)).toEqual([]);
    expect(client.auth.currentUser()?.uid).toBe(member.uid);
    expect(forgot).toEqual([1]);
  });

  test("offline it refuses before deleting anything", async () => {
    const client = cloud.keep(device(cloud.service.baseUrl).client());
    const member = await memberWithData(client);
    await expect(
      deleteEverything(removal(client, { online: () => false })),
    ).rejects.toEqual(new RemovalRefused(OFFLINE));
    expect(
      (await remaining(client, member.uid, member.chat)).length,
    ).toBeGreaterThan(5);
  });
});

describe("account deletion", { timeout: 60_000 }, () => {
  test("runs its steps and leaves nothing of the account behind", async () => {
    const client = cloud.keep(device(cloud.service.baseUrl).client());
    const member = await memberWithData(client);
    const steps: DeletionStep[] = [];
    await deleteAccount(removal(client), (step) => void steps.push(step));
    expect(steps).toEqual([
      "Preparing...",
      "Deleting cloud data...",
      "Deleting account...",
      "Signing out...",
      "Completed.",
    ]);
    expect(client.auth.currentUser()).toBeNull();
    await expect(
      client.auth.signInWithEmail(member.email, PASSWORD),
    ).rejects.toMatchObject({ code: "auth/invalid-credential" });
    const stranger = cloud.keep(device(cloud.service.baseUrl).client());
    expect(
      (
        await stranger.db.getDoc(`publicShares/${member.shareId}`, "server")
      ).exists(),
    ).toBe(false);
  });

  test("an old sign-in is refused before the purge, and a fresh one lets it through", async () => {
    const strict = await startStrictCloud();
    try {
      const client = cloud.keep(device(strict.baseUrl).client());
      const member = await memberWithData(client);
      // The service's window is 3 seconds: wait until the sign-in is older.
      await new Promise((resolve) => setTimeout(resolve, 4_100));
      const deps = removal(client, { recentLoginSeconds: 3 });
      const refusal = await deleteAccount(deps, () => {}).catch(
        (e: unknown) => e,
      );
      expect(refusal).toEqual(new RemovalRefused(SECURITY_TIMEOUT, true));
      expect((refusal as RemovalRefused).needsSignIn).toBe(true);
      expect(
        (await remaining(client, member.uid, member.chat)).length,
      ).toBeGreaterThan(5);

      await client.auth.signInWithEmail(member.email, PASSWORD);
      await deleteAccount(deps, () => {});
      expect(client.auth.currentUser()).toBeNull();
    } finally {
      await strict.dispose();
    }
  });
});

async function startStrictCloud() {
  const { startCloud } =
    await import("../../foundation/cloud/testing/startCloud.mjs");
  return startCloud({ CLOUD_RECENT_LOGIN_SECONDS: "3" });
}
