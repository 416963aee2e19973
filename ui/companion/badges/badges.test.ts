// Awarding and announcing badges over the real account store: once per
// device, silently while the account loads, for guests too; legacy ids;
// Weekly Hero; the reset; discoveries and the two press counters.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import {
  createAccountStore,
  initialAccountState,
  type AccountStore,
} from "../../account/accountState.ts";
import type { CloudUser, DocumentData } from "../../foundation/cloud/index.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import { badgeAccount } from "./badgeAccount.ts";
import { BadgeSession, RESET_FAILED, RESET_NOTICE } from "./badgeSession.ts";
import { translate } from "../../foundation/i18n/translate.ts";
import {
  badgeTextKeys,
  isWeekHero,
  partitionCounts,
  weekDates,
} from "./badgeTable.ts";

let store: AccountStore;
let notices: NoticeInput[];
let writes: { op: string; path: string; data: DocumentData }[];
let failWrites: boolean;
let session: BadgeSession;

const member = (uid: string, isAnonymous = false) => ({
  user: { uid, isAnonymous } as CloudUser,
  userKey: `${uid}:${isAnonymous ? "guest" : "full"}`,
});

function start(now = new Date("2025-03-12T10:00:00Z")) {
  session = new BadgeSession({
    account: badgeAccount(store),
    db: {
      updateDoc: async (path, data) =>
        void writes.push({ op: "update", path, data }),
      setDoc: async (path, data) => {
        if (failWrites) throw new Error("unavailable");
        writes.push({ op: "merge", path, data });
      },
    },
    notify: (n) => void notices.push(n),
    now: () => now,
  });
}

const announced = () => notices.map((n) => n.text);
const setFields = (change: Partial<{ badges: string[]; visitLog: string[] }>) =>
  store.set((s) => ({ fields: { ...s.fields, ...change } }));

beforeEach(() => {
  store = createAccountStore(initialAccountState(false));
  notices = [];
  writes = [];
  failWrites = false;
  localStorage.clear();
});
afterEach(() => session?.dispose());

describe("announcing", () => {
  test("a member's badges: silent while loading and at the first look, then each new one once", () => {
    start();
    store.set({ ...member("m1") });
    session.awardBadge("beta_tester"); // still loading: waits
    expect(announced()).toEqual([]);
    // The record loads with an older badge: taken in silently.
    store.set({
      profileLoaded: true,
      fields: { ...store.get().fields, badges: ["single_bot"] },
    });
    // Welcome (the UI started) and the waiting award follow, announced.
    expect(store.get().fields.badges).toEqual([
      "single_bot",
      "welcome",
      "beta_tester",
    ]);
    expect(announced()).toEqual([
      "Badge Achieved: Welcome",
      "Badge Achieved: Beta Tester",
    ]);
    expect(notices[0]).toMatchObject({
      kind: "success",
      icon: "🏅",
      durationMs: 5_000,
      style: "dark",
    });
    expect(writes.at(-1)).toMatchObject({
      path: "users/m1",
      data: { badges: ["single_bot", "welcome", "beta_tester"] },
    });
    session.awardBadge("beta_tester");
    session.awardBadge("alpha_founder");
    expect(announced().slice(2)).toEqual(["Badge Achieved: Founder"]);
    expect(JSON.parse(localStorage.getItem("glimmet_den_badges_m1")!)).toEqual(
      store.get().fields.badges,
    );
  });

  test("a badge that a stale snapshot takes away for a moment is not announced again", () => {
    start();
    store.set({ ...member("m7"), profileLoaded: true });
    session.awardBadge("beta_tester");
    const earned = store.get().fields.badges;
    setFields({ badges: ["welcome"] }); // an older snapshot
    setFields({ badges: [...earned] }); // the award's own write shows again
    expect(announced()).toEqual([
      "Badge Achieved: Welcome",
      "Badge Achieved: Beta Tester",
    ]);
  });

  test("a guest hears of a badge too, and keeps the list on the device", () => {
    localStorage.setItem("glimmet_den_badges_guest", '["welcome"]');
    start();
    store.set({
      ...member("g1", true),
      profileLoaded: true,
      fields: { ...store.get().fields, badges: ["welcome"] },
    });
    session.awardBadge("crowd");
    expect(announced()).toEqual(["Badge Achieved: It's a Crowd!"]);
    expect(
      JSON.parse(localStorage.getItem("glimmet_den_badges_guest")!),
    ).toEqual(["welcome", "crowd"]);
  });

  test("legacy ids count as today's and are never earned twice", () => {
    start();
    store.set({
      ...member("m2"),
      profileLoaded: true,
      fields: {
        ...store.get().fields,
        badges: [
          "welcome",
          "Killer Survivor",
          "killer_survivor",
          "Alpha Founder",
        ],
      },
    });
    session.awardBadge("killer_survivor");
    session.awardBadge("alpha_founder");
    expect(announced()).toEqual([]);
    expect(partitionCounts(store.get().fields.badges)).toEqual({
      overworld: { earned: 1, total: 5 },
      hell: { earned: 1, total: 7 },
      elite: { earned: 1, total: 3 },
    });
  });
});

describe("conditions", () => {
  test.each([
    [
      "a full week",
      weekDates(new Date("2025-03-15T12:00:00Z")),
      "2025-03-15",
      true,
    ],
    [
      "Saturday missing",
      weekDates(new Date("2025-03-15T12:00:00Z")).slice(0, 6),
      "2025-03-14",
      false,
    ],
    [
      "last week's days",
      weekDates(new Date("2025-03-08T12:00:00Z")),
      "2025-03-15",
      false,
    ],
  ])("Weekly Hero with %s", (_, log, today, expected) => {
    expect(isWeekHero(log, new Date(`${today}T12:00:00Z`))).toBe(expected);
  });

  test("Weekly Hero is earned when the visit log completes the week", () => {
    start(new Date("2025-03-15T20:00:00Z")); // a Saturday
    store.set({ ...member("m3"), profileLoaded: true });
    expect(announced()).toEqual(["Badge Achieved: Welcome"]);
    setFields({ visitLog: weekDates(new Date("2025-03-15T00:00:00Z")) });
    expect(announced()).toContain("Badge Achieved: Weekly Hero");
    expect(weekDates(new Date("2025-03-12T00:00:00Z"))).toEqual([
      "2025-03-09",
      "2025-03-10",
      "2025-03-11",
      "2025-03-12",
      "2025-03-13",
      "2025-03-14",
      "2025-03-15",
    ]);
  });

  test("seven logo presses are a discovery; fourteen announce it once; fifty Network Node presses earn Void Walker", () => {
    start();
    store.set({ ...member("m4"), profileLoaded: true });
    for (let i = 0; i < 6; i++) session.pressLogo();
    expect(session.discoveries.get().found).toEqual([]);
    session.pressLogo();
    expect(session.discoveries.get()).toEqual({
      found: ["logo_tacker"],
      announcing: "logo_tacker",
    });
    session.discoveries.closeAnnouncement();
    for (let i = 0; i < 7; i++) session.pressLogo();
    expect(session.discoveries.get()).toEqual({
      found: ["logo_tacker"],
      announcing: null,
    });
    expect(session.pressState().logoRuns).toBe(14);
    expect(localStorage.getItem("glimmet_den_found_eggs")).toBe(
      '["logo_tacker"]',
    );

    for (let i = 0; i < 49; i++) session.pressNetworkNode();
    expect(store.get().fields.badges).not.toContain("void_walker");
    session.pressNetworkNode();
    expect(announced().at(-1)).toBe("Badge Achieved: Void Walker");
  });
});

describe("reset", () => {
  test("keeps Welcome, writes at once, and the next award is announced again", async () => {
    start();
    store.set({ ...member("m5"), profileLoaded: true });
    session.awardBadge("beta_tester");
    notices = [];
    const running = session.resetBadges();
    expect(session.pressState().resetting).toBe(true);
    void session.resetBadges(); // a second one does not start
    await running;
    expect(writes.filter((w) => w.op === "merge")).toMatchObject([
      { path: "users/m5", data: { badges: ["welcome"] } },
    ]);
    expect(store.get().fields.badges).toEqual(["welcome"]);
    expect(announced()).toEqual([RESET_NOTICE]);
    session.awardBadge("beta_tester");
    expect(announced().at(-1)).toBe("Badge Achieved: Beta Tester");
  });

  test("a failed reset keeps every badge", async () => {
    start();
    store.set({ ...member("m6"), profileLoaded: true });
    session.awardBadge("beta_tester");
    failWrites = true;
    vi.spyOn(console, "error").mockImplementation(() => {});
    await session.resetBadges();
    expect(store.get().fields.badges).toEqual(["welcome", "beta_tester"]);
    expect(store.get().badgeResetPending).toBe(false);
    expect(notices.at(-1)).toEqual({ kind: "error", text: RESET_FAILED });
  });
});

describe("texts", () => {
  test.each([
    [
      "welcome",
      "Welcome",
      "First entry into Glimmet Den",
      "The node has registered your presence. Welcome to the Box.",
    ],
    [
      "loyalist",
      "Loyalty",
      "Accept the abyss offer",
      "When the abyss offers its hand, accept the pact. (Say YES)",
    ],
    [
      "alpha_founder",
      "Founder",
      "Original Node Architect",
      "Be chosen by the original architects. (Rare/Hidden Reward)",
    ],
    [
      "crowd",
      "It's a Crowd!",
      "Manage a swarm of pets",
      "A swarm of seven companion bugs hums in unison within the terminal's shadow.",
    ],
  ])("%s: panel name, description and hint", (id, name, desc, hint) => {
    const keys = badgeTextKeys(id);
    expect([
      translate(keys.name, "en"),
      translate(keys.desc, "en"),
      translate(keys.hint, "en"),
    ]).toEqual([name, desc, hint]);
  });
});
