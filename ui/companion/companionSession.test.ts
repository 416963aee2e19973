// The companions over time, with fake timers: what they write in an idle
// hour, what a hidden page does, Leave with love still waiting, and the
// anger and revolt that wake-ups cause.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { AccountStore } from "../account/accountState.ts";
import type { CloudUser } from "../foundation/cloud/index.ts";
import type { NoticeInput } from "../foundation/notices/notices.ts";
import { ANGER_DECAY_MS, WAKE_WINDOW_MS } from "./anger.ts";
import { companionAccount } from "./companionAccount.ts";
import { NAP_MS } from "./companionController.ts";
import { CompanionSession } from "./companionSession.ts";
import { LOVE_WRITE_GAP_MS } from "./petWriter.ts";
import { fakeShellWindow } from "./testing/fakeShell.ts";
import { widgetShell } from "./widgetMirror.ts";
import { memberWithPets } from "./testing/member.ts";
import {
  memoryPets,
  scriptedRandom,
  seededRandom,
  testPage,
} from "./testing/memoryPets.ts";

const HOUR = 3_600_000;
const UID = "u1";

let store: AccountStore;
let pets: ReturnType<typeof memoryPets>;
let page: ReturnType<typeof testPage>;
let notices: NoticeInput[];
let session: CompanionSession;

function start(random: () => number = seededRandom(7)) {
  session = new CompanionSession({
    account: companionAccount(store),
    db: pets.db,
    page,
    notify: (n) => void notices.push(n),
    random,
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  ({ store, pets } = memberWithPets(UID));
  page = testPage();
  notices = [];
});
afterEach(() => {
  session?.dispose();
  vi.useRealTimers();
});

const fields = () => store.get().fields;

describe("writes", { timeout: 60_000 }, () => {
  test("an idle hour with 15 companions writes at most once a minute each", async () => {
    pets.seed(UID, 15);
    start();
    expect(session.companions()).toHaveLength(15);
    await vi.advanceTimersByTimeAsync(HOUR);
    const counts = session.companions().map((c) => pets.updatesOf(c.id).length);
    // Love grew, so something was written, but never more than 60 times.
    expect(Math.min(...counts)).toBeGreaterThan(0);
    expect(Math.max(...counts)).toBeLessThanOrEqual(60);
    // What was written is what each companion shows.
    for (const c of session.companions()) {
      const last = pets.updatesOf(c.id).at(-1)!.fields!;
      expect(last["loveLevel"]).toBeLessThanOrEqual(c.getView().love);
    }
    expect(pets.writes.every((w) => w.op === "update")).toBe(true);
  });

  test("a hidden page writes waiting love at once and then stands still", async () => {
    pets.seed(UID, 3);
    start(() => 0.01); // every roll succeeds: affection at every chance
    await vi.advanceTimersByTimeAsync(20_000);
    const [first] = session.companions();
    expect(pets.updatesOf(first!.id)).toHaveLength(1); // the first change goes at once
    await vi.advanceTimersByTimeAsync(20_000); // a second change waits for its minute
    expect(pets.updatesOf(first!.id)).toHaveLength(1);

    page.setHidden(true);
    expect(pets.updatesOf(first!.id)).toHaveLength(2);
    expect(pets.updatesOf(first!.id)[1]!.fields).toEqual({ loveLevel: 2 });
    const before = session.companions().map((c) => c.getView());
    const written = pets.writes.length;
    await vi.advanceTimersByTimeAsync(HOUR);
    expect(pets.writes).toHaveLength(written);
    expect(session.companions().map((c) => c.getView())).toEqual(before);

    page.setHidden(false);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(first!.getView().love).toBe(3);
  });

  test("Leave stops the timers first: waiting love is never written after the delete", async () => {
    pets.seed(UID, 1);
    start(() => 0.01);
    const [pet] = session.companions();
    await vi.advanceTimersByTimeAsync(40_000); // one write, one change waiting
    expect(pets.updatesOf(pet!.id)).toHaveLength(1);
    session.leave(pet!.id);
    await vi.advanceTimersByTimeAsync(HOUR);
    expect(pets.writes.filter((w) => w.op === "update")).toHaveLength(1);
    expect(pets.petDocs()).toHaveLength(0);
    // A drop that lands after the delete writes nothing either.
    expect(pet!.startDrag()).toBe(false);
    pet!.drop(10, 10);
    expect(pets.writes.at(-1)!.op).toBe("delete");
  });

  test("a drop is written at once with the love that waited, and clamped", async () => {
    pets.seed(UID, 1);
    start(() => 0.01);
    const [pet] = session.companions();
    await vi.advanceTimersByTimeAsync(40_000);
    expect(pet!.startDrag()).toBe(true);
    pet!.drop(500, -500);
    const last = pets.updatesOf(pet!.id).at(-1)!.fields;
    expect(last).toEqual({ x: 75, y: 20, loveLevel: 2 });
    expect(pets.docs.get(`users/${UID}/pets/${pet!.id}`)).toMatchObject({
      x: 75,
      y: 20,
    });
  });
});

describe("anger and revolt", { timeout: 60_000 }, () => {
  const wake = (cause: "person" | "nap-end") =>
    page.events.dispatchEvent(
      new CustomEvent("pet-woke-up", { detail: { cause } }),
    );

  test("five wake-ups the person causes, each 3.5 to 25 s apart, start the revolt", async () => {
    start();
    for (let i = 1; i <= 5; i++) {
      wake("person");
      if (i < 5) await vi.advanceTimersByTimeAsync(WAKE_WINDOW_MS + 1_000);
    }
    expect(fields()).toMatchObject({
      angerScore: 5,
      wakeUpPetCount: 5,
      isRevoltActive: true,
      showRevoltAlert: true,
    });
    // During the revolt wake-ups count, anger stays, nothing decays.
    await vi.advanceTimersByTimeAsync(WAKE_WINDOW_MS);
    wake("person");
    await vi.advanceTimersByTimeAsync(ANGER_DECAY_MS * 3);
    expect(fields()).toMatchObject({ angerScore: 5, wakeUpPetCount: 6 });

    session.hideRevoltAlert();
    expect(fields()).toMatchObject({
      isRevoltActive: true,
      showRevoltAlert: false,
    });
    session.apologise();
    expect(fields()).toMatchObject({
      angerScore: 0,
      isRevoltActive: false,
      showRevoltAlert: false,
    });
    expect(pets.writes.at(-1)).toMatchObject({
      op: "update",
      path: `users/${UID}`,
      fields: { angerScore: 0, isRevoltActive: false, showRevoltAlert: false },
    });
    expect(notices.at(-1)!.text).toBe(
      "Apology accepted. The glimmets are calm now! 💖",
    );
  });

  test("wake-ups inside the shared window count once; anger falls 25 s after its last change", async () => {
    start();
    wake("person");
    await vi.advanceTimersByTimeAsync(WAKE_WINDOW_MS - 1);
    wake("person");
    expect(fields()).toMatchObject({ angerScore: 1, wakeUpPetCount: 1 });
    await vi.advanceTimersByTimeAsync(ANGER_DECAY_MS - WAKE_WINDOW_MS);
    expect(fields().angerScore).toBe(1);
    await vi.advanceTimersByTimeAsync(WAKE_WINDOW_MS + 1);
    expect(fields().angerScore).toBe(0);
    wake("nap-end");
    expect(fields()).toMatchObject({ angerScore: 0, wakeUpPetCount: 1 });
  });

  test("touching a napping companion is the person's doing; a nap's own end is not", async () => {
    pets.seed(UID, 2, { isNapping: true });
    start(() => 0.99); // no affection to end the naps early
    const causes: string[] = [];
    page.events.addEventListener("pet-woke-up", (e) =>
      causes.push((e as CustomEvent<{ cause: string }>).detail.cause),
    );
    const [touched, sleeper] = session.companions();
    expect(touched!.getView().napping).toBe(true);
    touched!.tap();
    expect(touched!.getView()).toMatchObject({
      napping: false,
      angry: true,
      bubble: "Angry!! 💢",
    });
    await vi.advanceTimersByTimeAsync(NAP_MS);
    expect(sleeper!.getView()).toMatchObject({ napping: false });
    expect(causes).toEqual(["person", "nap-end"]);
    expect(fields()).toMatchObject({ angerScore: 0, wakeUpPetCount: 1 });
  });

  test("naps that end by themselves are nobody's fault: 15 idle companions never revolt", async () => {
    pets.seed(UID, 15);
    start(seededRandom(42));
    let napEnds = 0;
    page.events.addEventListener("pet-woke-up", () => napEnds++);
    await vi.advanceTimersByTimeAsync(HOUR);
    expect(napEnds).toBeGreaterThan(20); // plenty of naps ended on their own
    expect(fields()).toMatchObject({
      angerScore: 0,
      wakeUpPetCount: 0,
      isRevoltActive: false,
    });
  });
});

describe("naps", () => {
  test("a nap ended by affection is not ended a second time by its timer", async () => {
    pets.seed(UID, 1);
    // Place (x, y); wander at 5 s: steps, talk, fall asleep; affection at 20 s: yes, text.
    start(scriptedRandom([0.5, 0.5, 0.5, 0.5, 0.1, 0.05, 0.1, 0.2]));
    const [pet] = session.companions();
    let wakes = 0;
    page.events.addEventListener("pet-woke-up", () => wakes++);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(pet!.getView()).toMatchObject({
      napping: true,
      bubble: "Napping 💤",
    });
    await vi.advanceTimersByTimeAsync(15_000);
    expect(pet!.getView()).toMatchObject({
      napping: false,
      love: 1,
      bubble: "TV Chill... ❤️",
    });
    await vi.advanceTimersByTimeAsync(NAP_MS);
    expect(wakes).toBe(0);
  });
});

describe("pet and feed", () => {
  test("petting and a refused meal end on time, whatever is said meanwhile", async () => {
    pets.seed(UID, 1);
    // Place (x, y); then the feed roll: refused.
    start(scriptedRandom([0.5, 0.5, 0.1]));
    const [pet] = session.companions();
    pet!.pet();
    expect(pet!.getView()).toMatchObject({ petted: true, love: 1 });
    expect(pet!.startDrag()).toBe(false); // not while being petted
    await vi.advanceTimersByTimeAsync(1_000);
    pet!.feed();
    expect(pet!.getView()).toMatchObject({
      angry: true,
      bubble: "I HATE THIS FOOD! 💢",
      love: 1,
    });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(pet!.getView().petted).toBe(false);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(pet!.getView()).toMatchObject({ angry: false, bubble: null });
    pet!.feed(); // rest() rolls 0.99: it is eaten
    expect(pet!.getView()).toMatchObject({
      love: 3,
      bubble: "😋 TASTY CODE! 😋",
    });
    expect(pet!.startDrag()).toBe(true);
  });
});

describe("the list", () => {
  test("adoption names, the limit of 15 and the quota failure", async () => {
    start(() => 0.8); // random species: index 11, the royal turtle
    await session.adopt("   ", "royal turtle");
    await session.adopt("", "random");
    await session.adopt("🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉🐉", "cat");
    const names = pets.petDocs().map((d) => d["name"]);
    expect(names).toEqual([
      "Royal turtle",
      "Surprise Royal turtl",
      "🐉".repeat(20),
    ]);
    expect(notices.map((n) => n.text)).toEqual([
      "Royal turtle adopted!",
      "Adopted a random friend!",
      `${"🐉".repeat(20)} adopted!`,
    ]);
    pets.seed(UID, 12);
    expect(session.companions()).toHaveLength(15);
    await session.adopt("Sixteen", "cat");
    expect(pets.petDocs()).toHaveLength(15);

    pets.failWith(
      Object.assign(new Error("Quota exceeded."), {
        code: "resource-exhausted",
      }),
    );
    expect(session.companions()).toHaveLength(0);
    expect(notices.at(-1)).toMatchObject({
      kind: "error",
      id: "pets-quota-toast",
      text: "Database quota exceeded. Real-time pet state sync stopped.",
    });
  });
});

describe("the mobile shell's widget", () => {
  test("follows the signed-in user, the companion list and the visit days", async () => {
    vi.setSystemTime(new Date(2026, 2, 20, 9));
    const shell = fakeShellWindow();
    pets.seed(UID, 2);
    session = new CompanionSession({
      account: companionAccount(store),
      db: pets.db,
      page,
      notify: (n) => void notices.push(n),
      widget: () => widgetShell(shell.win),
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.prefs.get("glimmetden_active_owner")).toBe(UID);
    expect(shell.prefs.get("glimmetden_pets_owner")).toBe(UID);
    expect(JSON.parse(shell.prefs.get("glimmetden_pets")!)).toHaveLength(2);
    expect(shell.prefs.get("glimmetden_visits")).toBe('["2026-03-20"]');
    expect(shell.calls).toContain("refresh");

    // Signed out: the widget forgets the owner and the companions.
    store.set({ user: null, userKey: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.prefs.get("glimmetden_active_owner")).toBe("");
    expect(shell.prefs.get("glimmetden_pets")).toBe("[]");

    // The next day another member signs in: the day is added once.
    vi.setSystemTime(new Date(2026, 2, 21, 9));
    store.set({
      user: { uid: "u2", isAnonymous: false } as CloudUser,
      userKey: "u2:full",
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.prefs.get("glimmetden_active_owner")).toBe("u2");
    expect(JSON.parse(shell.prefs.get("glimmetden_visits")!)).toEqual([
      "2026-03-20",
      "2026-03-21",
    ]);
  });
});
