// @vitest-environment node
// Linked calendars end to end below the screens: the real calendar store
// over the real API service (its calendar relay and account service) and
// the loopback Google fakes (consent page, Calendar API).
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { localDateText } from "../foundation/dates/localDate.ts";
import { eventually } from "../foundation/cloud/testing/fixtures.ts";
import { ACCOUNT_KEYS, readKey } from "../foundation/storage/localKeys.ts";
import { OAUTH_MESSAGE_TYPE } from "../foundation/startup/popupRelay.ts";
import { NOTICES } from "./calendarTexts.ts";
import { CREATED_SUFFIX } from "./googleCalendarApi.ts";
import { todaysEvents } from "./eventDisplay.ts";
import {
  openCalendarHarness,
  type CalendarHarness,
} from "./testing/harness.ts";
import {
  startCalendarServices,
  type CalendarServices,
} from "./testing/startCalendarServices.mjs";

let services: CalendarServices;
const open: CalendarHarness[] = [];
beforeAll(async () => {
  services = await startCalendarServices();
}, 90_000);
afterAll(async () => {
  await Promise.all(open.map((h) => h.close()));
  await services?.stop();
});

async function harness(
  options: Parameters<typeof openCalendarHarness>[1] = {},
): Promise<CalendarHarness> {
  const h = await openCalendarHarness(services, options);
  open.push(h);
  await eventually(
    () => h.store.get().listOwner !== null || options.signUp === false,
    "list owner",
  );
  await h.store.loadConfig();
  h.store.setEnabled(true);
  return h;
}

let google = 0;
const googleEmail = (name: string) => `${name}-${++google}@example.test`;

/** Local time of today (or `days` later) as Google's dateTime. */
const todayAt = (hours: number, minutes = 0, days = 0) => {
  const now = new Date();
  return new Date(
    now.getFullYear(),
    now.getMonth(),
    now.getDate() + days,
    hours,
    minutes,
  ).toISOString();
};
const timed = (hours: number, days = 0) => ({
  start: { dateTime: todayAt(hours, 0, days) },
  end: { dateTime: todayAt(hours, 30, days) },
});

const idle = (h: CalendarHarness) =>
  eventually(() => !h.store.get().busy, "the store is idle");

/** Links `email` through the consent page and waits for the sync after it. */
async function link(h: CalendarHarness, email: string) {
  await services.consentAs(email);
  h.store.link();
  await h.answerConsent();
  await eventually(
    () => h.store.get().accounts.some((a) => a.email === email),
    `${email} linked`,
  );
  await idle(h);
}

const accountOf = (h: CalendarHarness, email: string) =>
  h.store.get().accounts.find((a) => a.email === email)!;
const summaries = (h: CalendarHarness) =>
  h.store.get().events.map((e) => e.summary);

describe("linking", { timeout: 60_000 }, () => {
  test("two accounts link through the consent page; today's events of both load, sorted, as plain text", async () => {
    const h = await harness();
    const ana = googleEmail("ana");
    const ben = googleEmail("ben");
    await services.addEvent(ana, {
      summary: "<b>Stand-up</b>",
      description: "Agenda:<br>1. news &amp; views",
      ...timed(15),
    });
    await services.addEvent(ben, { summary: "Breakfast", ...timed(8) });
    await services.addEvent(ben, { summary: "Next month", ...timed(9, 40) });

    await link(h, ana);
    const consent = new URL(h.opened[0]!);
    expect(Object.fromEntries(consent.searchParams)).toMatchObject({
      client_id: services.google["GOOGLE_CALENDAR_CLIENT_ID"],
      redirect_uri: `${services.url}/app`,
      response_type: "token id_token",
      scope:
        "openid profile email https://www.googleapis.com/auth/calendar.events",
      prompt: "select_account",
    });
    expect(consent.searchParams.get("nonce")).toMatch(/^[0-9a-z]{13}$/);
    expect(h.noticeTexts()).toContain(NOTICES.added);

    await link(h, ben);
    const state = h.store.get();
    expect(state.accounts.map((a) => a.email)).toEqual([ana, ben]);
    expect(state.failed.size).toBe(0);
    expect(summaries(h)).toEqual(["Breakfast", "Stand-up"]);
    expect(state.events[1]).toMatchObject({
      accountEmail: ana,
      description: "Agenda:\n1. news & views",
      isFromGlimmetDen: false,
    });
    expect(todaysEvents(state.events, localDateText(new Date()))).toHaveLength(
      2,
    );

    // The list is stored for the member, without tokens.
    const stored = readKey(
      ACCOUNT_KEYS.syncedAccounts(h.client.currentUser()!.uid),
      h.device.storage,
    );
    expect(stored).toEqual(
      state.accounts.map(({ id, email }) => ({
        id,
        email,
        provider: "google",
      })),
    );
    // No access token reaches a log line, here or in the API service.
    const logged = h.lines.map((l) => l.text).join("\n") + services.serverLog();
    expect(h.tokens).toHaveLength(2);
    for (const token of h.tokens) expect(logged).not.toContain(token);
  });

  test("a known e-mail reconnects: its token is replaced, no row is added", async () => {
    const h = await harness();
    const cleo = googleEmail("cleo");
    await link(h, cleo);
    const first = accountOf(h, cleo);
    await services.addEvent(cleo, { summary: "Made meanwhile", ...timed(11) });
    await link(h, cleo);
    expect(h.store.get().accounts).toHaveLength(1);
    // The reconnect synchronises: what was made meanwhile shows.
    expect(summaries(h)).toEqual(["Made meanwhile"]);
    expect(accountOf(h, cleo).id).toBe(first.id);
    expect(accountOf(h, cleo).token).not.toBe(first.token);
    expect(h.noticeTexts()).toContain(NOTICES.reconnected);
  });

  test("a sixth account is refused before the window opens and when the answer arrives", async () => {
    const h = await harness();
    const five = Array.from({ length: 5 }, () => googleEmail("five"));
    for (const email of five) await link(h, email);
    const windows = h.opened.length;

    h.store.link();
    expect(h.opened).toHaveLength(windows);
    expect(h.noticeTexts()).toContain(NOTICES.maxAccounts);

    // A reconnect may open the window at five; another account chosen there is refused.
    h.notices.dismiss(
      h.notices.list().find((n) => n.text === NOTICES.maxAccounts)!.id,
    );
    await services.consentAs(googleEmail("sixth"));
    h.store.reconnect(accountOf(h, five[0]!).id);
    expect(h.opened).toHaveLength(windows + 1);
    await h.answerConsent();
    await eventually(
      () => h.noticeTexts().includes(NOTICES.maxAccounts),
      "refused",
    );
    expect(h.store.get().accounts.map((a) => a.email)).toEqual(five);
  });

  test.each([
    ["another origin", { origin: "http://evil.example" }, {}],
    ["another type", {}, { type: "SOMETHING_ELSE" }],
    ["a wrong nonce", {}, { nonce: "0000000000000" }],
    ["no pending link", { noPending: true }, {}],
  ])(
    "an answer from %s is ignored",
    async (
      _label,
      where: { origin?: string; noPending?: boolean },
      what: { type?: string; nonce?: string },
    ) => {
      const h = await harness();
      const dora = googleEmail("dora");
      await services.consentAs(dora);
      h.store.link();
      const address = new URL(h.opened[0]!);
      if (what.nonce) address.searchParams.set("nonce", what.nonce);
      if (where.noPending) {
        // The answer of a window this page no longer waits for.
        h.store.setUser(null);
        h.store.setUser({
          uid: h.client.currentUser()!.uid,
          isAnonymous: false,
        });
      }
      const response = await fetch(address, { redirect: "manual" });
      const hash = new URL(response.headers.get("location")!).hash;
      h.store.handleMessage(where.origin ?? services.url, {
        type: what.type ?? OAUTH_MESSAGE_TYPE,
        hash,
        search: "",
      });
      await new Promise((resolve) => setTimeout(resolve, 200));
      expect(h.store.get().accounts).toEqual([]);
      expect(h.noticeTexts()).toEqual([]);
    },
  );

  test("a declined consent ends the link with a cancelled notice; a blocked window says so", async () => {
    const h = await harness();
    await services.decline();
    h.store.link();
    const location = await h.answerConsent();
    expect(location).toMatch(/#error=access_denied$/);
    expect(h.store.get().pendingOwner).toBeNull();
    expect(h.notices.list()).toMatchObject([
      { kind: "plain", text: NOTICES.cancelled },
    ]);

    const blocked = await harness({ deps: { openWindow: () => null } });
    blocked.store.link();
    expect(blocked.noticeTexts()).toEqual([NOTICES.popupBlocked]);
    expect(blocked.store.get().pendingOwner).toBeNull();
  });

  test("without a client id the link says the integration is not configured", async () => {
    const h = await harness({
      deps: { apiUrl: () => "http://127.0.0.1:9/api/config/google" },
    });
    h.store.link();
    await eventually(
      () => h.noticeTexts().includes(NOTICES.notConfigured),
      "not configured",
    );
    expect(h.opened).toEqual([]);
    expect(h.lines.map((l) => l.text)).toContain(
      "CALENDAR_AUTH: [Step 1 Error] All Client ID config fetch attempts failed!",
    );
  });
});

describe("synchronisation", { timeout: 60_000 }, () => {
  test("after a restart stored accounts are expired; sync skips them; a reconnect restores them", async () => {
    const first = await harness();
    const eve = googleEmail("eve");
    await services.addEvent(eve, { summary: "Yoga", ...timed(18) });
    await link(first, eve);
    const uid = first.client.currentUser()!.uid;
    open.splice(open.indexOf(first), 1);
    await first.close();

    // The same device and member after a reload: a new client and store.
    const again = await openCalendarHarness(services, {
      deviceOf: first.device,
      signUp: false,
    });
    open.push(again);
    await eventually(
      () => again.client.currentUser()?.uid === uid,
      "still signed in",
    );
    await eventually(
      () => again.store.get().accounts.length === 1,
      "stored list read",
    );
    again.store.setEnabled(true);
    expect(again.store.get().failed.has(accountOf(again, eve).id)).toBe(true);
    await eventually(
      () => again.store.get().syncAttempted,
      "automatic sync tried",
    );
    expect(again.lines.map((l) => l.text)).toContain(
      "CALENDAR_AUTH: [Step 4] All synced accounts are in a failed/expired state. Skipping sync to prevent infinite retries.",
    );
    expect(again.store.get().events).toEqual([]);

    await again.store.loadConfig();
    await services.consentAs(eve);
    again.store.reconnect(accountOf(again, eve).id);
    await again.answerConsent();
    await eventually(
      () => summaries(again).includes("Yoga"),
      "events after reconnect",
    );
    expect(again.store.get().failed.size).toBe(0);
    expect(again.noticeTexts()).toContain(NOTICES.reconnected);
  });

  test("a 401 marks only that account; the next sync skips it; all marked stops with the warning", async () => {
    const h = await harness();
    const fay = googleEmail("fay");
    const gus = googleEmail("gus");
    await services.addEvent(fay, { summary: "Fay's", ...timed(10) });
    await services.addEvent(gus, { summary: "Gus's", ...timed(11) });
    await link(h, fay);
    await link(h, gus);
    expect(summaries(h)).toEqual(["Fay's", "Gus's"]);

    await services.failTokensOf(fay, 401);
    await h.store.syncAll();
    expect([...h.store.get().failed]).toEqual([accountOf(h, fay).id]);
    expect(summaries(h)).toEqual(["Gus's"]);
    expect(h.lines).toContainEqual({
      level: "err",
      text: `CALENDAR_AUTH: [Step 4 Error] Auth expired for ${fay} (401). Please remove and reconnect.`,
      sensitive: true,
    });

    const asked = (await services.calendarRequests()).length;
    await h.store.syncAll();
    const after = await services.calendarRequests();
    expect(after.length - asked).toBe(1); // gus only

    await services.failTokensOf(gus, 401);
    await h.store.syncAll();
    await h.store.syncAll();
    expect(h.store.get().failed.size).toBe(2);
    expect(h.lines.at(-1)?.text).toBe(
      "CALENDAR_AUTH: [Step 4] All synced accounts are in a failed/expired state. Skipping sync to prevent infinite retries.",
    );
  });

  test.each([
    [402, (id: string) => `calendar-quota-${id}`, NOTICES.quota],
    [429, (id: string) => `calendar-quota-${id}`, NOTICES.quota],
    [403, (id: string) => `calendar-forbidden-${id}`, NOTICES.forbidden],
  ])(
    "%i pauses the account with its notice",
    async (status, noticeId, text) => {
      const h = await harness();
      const hal = googleEmail("hal");
      await link(h, hal);
      await services.failTokensOf(hal, status);
      await h.store.syncAll();
      const id = accountOf(h, hal).id;
      expect(h.store.get().failed.has(id)).toBe(true);
      expect(h.notices.list()).toContainEqual(
        expect.objectContaining({
          id: noticeId(id),
          text: text(hal),
          kind: "error",
        }),
      );
    },
  );

  test("a 5xx keeps the last events with one notice; the relay's own refusal judges no account", async () => {
    const h = await harness();
    const ivy = googleEmail("ivy");
    await services.addEvent(ivy, { summary: "Dentist", ...timed(9) });
    await link(h, ivy);
    expect(summaries(h)).toEqual(["Dentist"]);

    await services.failTokensOf(ivy, 503);
    await h.store.syncAll();
    expect(summaries(h)).toEqual(["Dentist"]);
    expect(h.store.get().failed.size).toBe(0);
    expect(
      h.notices.list().filter((n) => n.text === NOTICES.stale),
    ).toHaveLength(1);
    await services.heal();

    // The relay turns away an identity it cannot check ({"error": "INVALID_AUTH"}):
    // the request goes directly, and the calendar account stays healthy.
    const refused = await harness({
      deps: {
        transport: {
          relay: (init) =>
            fetch(`${services.url}/api/calendar/proxy`, {
              ...init,
              headers: { ...init.headers, Authorization: "Bearer not-a-token" },
            }),
          direct: (url, init) =>
            fetch(url, {
              ...init,
              headers: { ...init.headers, Origin: services.url },
            }),
        },
      },
    });
    await services.addEvent(ivy, { summary: "Lunch", ...timed(12) });
    await link(refused, ivy);
    expect(summaries(refused)).toEqual(["Dentist", "Lunch"]);
    expect(refused.store.get().failed.size).toBe(0);
    expect(refused.lines.map((l) => l.text)).toContainEqual(
      expect.stringMatching(
        /Calendar relay could not carry the request \(401\): INVALID_AUTH/,
      ),
    );
    const direct = (await services.calendarRequests()).filter(
      (r) => r.origin === services.url,
    );
    expect(direct.length).toBeGreaterThan(0);
  });

  test("a member switch during a sync writes nothing; an older sync never overwrites a newer one", async () => {
    const h = await harness();
    const jon = googleEmail("jon");
    await services.addEvent(jon, { summary: "First", ...timed(7) });
    await link(h, jon);

    await services.delay(600);
    const asked = (await services.calendarRequests()).length;
    const slow = h.store.syncAll();
    // The slow sync's answer is made (without "Second") before the newer sync starts.
    for (
      let i = 0;
      i < 200 && (await services.calendarRequests()).length === asked;
      i++
    )
      await new Promise((resolve) => setTimeout(resolve, 20));
    await services.addEvent(jon, { summary: "Second", ...timed(8) });
    await services.delay(0);
    await h.store.syncAll();
    await slow;
    expect(summaries(h)).toEqual(["First", "Second"]);

    await services.delay(600);
    const uid = h.client.currentUser()!.uid;
    const running = h.store.syncAll();
    await eventually(() => h.store.get().busy, "sync running");
    await h.client.auth.signOut();
    await eventually(() => h.store.get().listOwner === null, "signed out");
    await running;
    await services.delay(0);
    expect(h.store.get()).toMatchObject({
      accounts: [],
      events: [],
      busy: false,
    });
    expect(
      readKey(ACCOUNT_KEYS.syncedAccounts(uid), h.device.storage),
    ).toHaveLength(1);
  });
});

describe("events", { timeout: 60_000 }, () => {
  test("one account gets the event at once; the task reads 09:30 to 10:00 local", async () => {
    const h = await harness();
    const kim = googleEmail("kim");
    await link(h, kim);
    const day = localDateText(new Date());
    await h.store.addEvent({
      title: "📝 Task: Dentist",
      description: "Created via Glimmet Den. Type: task",
      date: day,
      time: "09:30",
    });
    await idle(h);
    const [made] = await services.eventsOf(kim);
    const nine = new Date(`${day}T09:30`);
    expect(made).toMatchObject({
      summary: "📝 Task: Dentist",
      description: `Created via Glimmet Den. Type: task${CREATED_SUFFIX}`,
    });
    expect(Date.parse(made!.start.dateTime!)).toBe(nine.getTime());
    expect(Date.parse(made!.end.dateTime!)).toBe(nine.getTime() + 30 * 60_000);
    expect(h.noticeTexts()).toContain(NOTICES.eventAdded);
    expect(h.store.get().events[0]).toMatchObject({
      summary: "📝 Task: Dentist",
      isFromGlimmetDen: true,
    });
  });

  test("several accounts choose in the dialog; a refused one is reported and the others' events still show", async () => {
    const h = await harness();
    const lea = googleEmail("lea");
    const max = googleEmail("max");
    await link(h, lea);
    await link(h, max);
    await h.store.addEvent({ title: "Picnic", description: "" });
    const both = h.store.get().accounts.map((a) => a.id);
    expect(h.store.get().chooser?.selected).toEqual(both);

    h.store.toggleChoice(both[0]!);
    h.store.toggleChoice(both[1]!);
    await h.store.confirmChoice();
    expect(await services.eventsOf(lea)).toEqual([]);
    h.store.toggleChoice(both[0]!);
    h.store.toggleChoice(both[1]!);

    await services.failTokensOf(max, 403);
    await h.store.confirmChoice();
    await idle(h);
    expect(h.noticeTexts()).toContain(
      `Permission denied for ${max}. Ensure the Calendar API is enabled in your Google Cloud Console.`,
    );
    expect(h.store.get().chooser).toBeNull();
    expect((await services.eventsOf(lea)).map((e) => e.summary)).toEqual([
      "Picnic",
    ]);
    expect(summaries(h)).toEqual(["Picnic"]);
  });

  test("without an account the add asks for one; an account without a token reports it", async () => {
    const h = await harness();
    await h.store.addEvent({ title: "Nothing", description: "" });
    expect(h.noticeTexts()).toEqual([NOTICES.connectFirst]);

    const nia = googleEmail("nia");
    await link(h, nia);
    const uid = h.client.currentUser()!.uid;
    h.store.setUser({ uid, isAnonymous: false }); // as after a reload: no token
    await h.store.addEvent({ title: "Tea", description: "" });
    await idle(h);
    expect(h.noticeTexts()).toContain(
      `Connection expired for ${nia}. Please reconnect your account.`,
    );
  });

  test("delete asks first, removes the event and resyncs; a refused delete says so", async () => {
    const h = await harness();
    const oli = googleEmail("oli");
    const id = await services.addEvent(oli, { summary: "Old", ...timed(13) });
    await services.addEvent(oli, { summary: "Keep", ...timed(14) });
    await link(h, oli);
    const account = accountOf(h, oli);

    h.store.requestDelete({ id, accountId: account.id, summary: "Old" });
    expect(h.store.get().deleteTarget?.summary).toBe("Old");
    h.store.cancelDelete();
    expect(h.store.get().deleteTarget).toBeNull();

    // Made elsewhere meanwhile: the sync after the delete brings it in.
    await services.addEvent(oli, { summary: "New", ...timed(15) });
    h.store.requestDelete({ id, accountId: account.id, summary: "Old" });
    await h.store.confirmDelete();
    await idle(h);
    expect(summaries(h)).toEqual(["Keep", "New"]);
    expect(h.noticeTexts()).toContain(NOTICES.eventDeleted);

    h.store.requestDelete({
      id: "no-such-event",
      accountId: account.id,
      summary: "Gone",
    });
    await h.store.confirmDelete();
    expect(h.noticeTexts()).toContain(NOTICES.eventNotDeleted);

    h.store.requestDelete({ id, accountId: "google-unknown", summary: "Old" });
    await h.store.confirmDelete();
    expect(h.lines.at(-1)?.text).toBe(
      'CALENDAR_AUTH: [Step 7 Error] Attempted to delete event but account ID "google-unknown" was not found!',
    );
  });

  test("removing an account takes its events off the screen", async () => {
    const h = await harness();
    const pam = googleEmail("pam");
    const rex = googleEmail("rex");
    await services.addEvent(pam, { summary: "Pam's", ...timed(10) });
    await services.addEvent(rex, { summary: "Rex's", ...timed(11) });
    await link(h, pam);
    await link(h, rex);
    h.store.remove(accountOf(h, pam).id);
    expect(summaries(h)).toEqual(["Rex's"]);
    expect(h.store.get().accounts.map((a) => a.email)).toEqual([rex]);
    expect(h.noticeTexts()).toContain(NOTICES.removed);
    expect(h.lines).toContainEqual({
      level: "warn",
      text: `Removed access for ${pam}`,
      sensitive: false,
    });
  });

  test("a birthday today celebrates once per run", async () => {
    const h = await harness();
    const sue = googleEmail("sue");
    await services.addEvent(sue, { summary: "🎂 Birthday: Ana", ...timed(12) });
    await link(h, sue);
    expect(h.store.get().birthdayQuote).toBe(
      "Count your life by smiles, not tears. Count your age by friends, not years.",
    );
    h.store.dismissBirthday();
    await h.store.syncAll();
    expect(h.store.get()).toMatchObject({
      birthdayQuote: null,
      birthdayTriggered: true,
    });
  });
});
