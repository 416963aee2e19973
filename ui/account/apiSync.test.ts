// @vitest-environment node
// The backend address through the real cloud service: administrators
// publish it, everyone else skips the write, the mobile shell reads it.
import { describe, expect, test } from "vitest";
import { cloudPerFile } from "../foundation/cloud/testing/cloudPerFile.ts";
import { device, memoryStorage } from "../foundation/cloud/testing/fixtures.ts";
import { createNetworkState } from "../foundation/platform/networkState.ts";
import { LOCAL_KEYS, readKey } from "../foundation/storage/localKeys.ts";
import { createAccountStore, initialAccountState } from "./accountState.ts";
import {
  API_BASE_PATH,
  publishableOrigin,
  syncApiBase,
  type ApiSyncDeps,
} from "./apiSync.ts";

const cloud = cloudPerFile();

describe("publishableOrigin", () => {
  test.each([
    ["https://den.example.test", true],
    ["http://den.example.test:8080", true],
    ["https://glimmet-abc.run.app", true],
    ["http://localhost:3000", false],
    ["http://127.0.0.1:3000", false],
    ["glimmet://localhost", false],
    ["file://", false],
  ])("%s → %s", (origin, expected) => {
    expect(publishableOrigin(origin, ".run.app")).toBe(expected);
  });
});

describe("syncApiBase", { timeout: 30_000 }, () => {
  async function member(email: string) {
    const client = cloud.keep(device(cloud.service.baseUrl).client());
    const { user } = await client.auth.signUpWithEmail(email, "secret-pass");
    const store = createAccountStore(initialAccountState(false));
    store.set({ user, cloudOnline: true });
    return { client, store };
  }
  const deps = (
    m: Awaited<ReturnType<typeof member>>,
    lines: string[],
    extra: Partial<ApiSyncDeps> = {},
  ): ApiSyncDeps => ({
    store: m.store,
    network: createNetworkState(new EventTarget() as never, { onLine: true }),
    db: m.client.db,
    platform: "browser",
    origin: "https://den.example.test",
    hostingSuffix: ".run.app",
    mayPublish: (email) => email === "boss@example.test",
    log: (line) => lines.push(line),
    warn: (line) => lines.push(`warn ${line}`),
    now: () => new Date("2026-12-18T12:00:00Z"),
    ...extra,
  });

  test("a member skips the write quietly; the cloud refuses an unproven administrator", async () => {
    const lines: string[] = [];
    const other = await member(`member-${Date.now()}@example.test`);
    await syncApiBase(deps(other, lines));
    expect(lines).toEqual([
      "[API Sync] Not published: only administrators set the backend address.",
    ]);

    // Listed as an administrator in this build, but the cloud only trusts a
    // verified address: the write is refused and the sync goes on.
    const boss = await member("boss@example.test");
    await syncApiBase(deps(boss, lines));
    expect(lines.at(-1)).toBe(
      "warn [API Sync] Failed to publish backend URL to Firestore (deferred):",
    );
    expect(
      (await other.client.db.getDoc(API_BASE_PATH, "server")).exists(),
    ).toBe(false);

    // The mobile shell reads it; with nothing published it keeps what it has.
    const storage = memoryStorage();
    await syncApiBase(deps(other, lines, { platform: "mobile", storage }));
    expect(readKey(LOCAL_KEYS.resolvedApiUrl, storage)).toBe(null);
    expect(lines.at(-1)).toBe(
      "warn [API Sync] Failed to publish backend URL to Firestore (deferred):",
    );
  });

  test("waits while the cloud, the quota or the network says no", async () => {
    const lines: string[] = [];
    const m = await member(`deferred-${Date.now()}@example.test`);
    const offline = createNetworkState(new EventTarget() as never, {
      onLine: false,
    });
    await syncApiBase(deps(m, lines, { network: offline }));
    m.store.set({ quotaExceeded: true });
    await syncApiBase(deps(m, lines));
    expect(lines).toEqual([
      "[API Sync] Deferred: Firestore is offline, unreachable, or quota exceeded.",
      "[API Sync] Deferred: Firestore is offline, unreachable, or quota exceeded.",
    ]);
  });
});
