// The rules behind the calendar screens: stored lists, event texts, the add
// form and the local-day rule.
import { describe, expect, it } from "vitest";
import { atLocalDay, localDateText } from "../foundation/dates/localDate.ts";
import {
  localDayOf,
  shownDescription,
  shownTitle,
  showsGlimmetTag,
} from "./eventDisplay.ts";
import { draftOf, emptyForm, withEndDate, withStartDate } from "./eventForm.ts";
import { eventsOf, listWindow } from "./googleCalendarApi.ts";
import { randomBase36, readConsentAnswer } from "./oauthLink.ts";
import { plainText } from "./plainText.ts";
import { accountsToStore, readStoredAccounts } from "./storedAccounts.ts";

describe("stored account lists", () => {
  const good = { id: "google-1", email: "a@example.test", provider: "google" };

  it("keeps every valid entry and drops each bad one on its own", () => {
    const stored: unknown = [
      good,
      null,
      "google-2",
      { id: "google-3", email: "no-at-sign", provider: "google" },
      { id: "google-4", email: "b@example.test", provider: "outlook" },
      { id: 5, email: "c@example.test", provider: "google" },
      { id: "google-6", email: "A@EXAMPLE.TEST", provider: "google" },
      { id: "google-1", email: "d@example.test", provider: "google" },
      {
        id: "google-7",
        email: "e@example.test",
        provider: "google",
        token: "t",
      },
    ];
    expect(readStoredAccounts(stored)).toEqual([
      good,
      {
        id: "google-7",
        email: "e@example.test",
        provider: "google",
        token: "t",
      },
    ]);
  });

  it.each([[null], [{}], ["[]"], [42]])("reads %j as no accounts", (stored) => {
    expect(readStoredAccounts(stored)).toEqual([]);
  });

  it("keeps at most five and writes no token back", () => {
    const many = Array.from({ length: 7 }, (_, i) => ({
      id: `google-${i}`,
      email: `p${i}@example.test`,
      provider: "google",
      token: `secret-${i}`,
    }));
    const read = readStoredAccounts(many);
    expect(read).toHaveLength(5);
    expect(JSON.stringify(accountsToStore(read))).not.toContain("secret");
  });
});

describe("event texts", () => {
  const event = (summary: string, description?: string) =>
    eventsOf(
      {
        items: [
          {
            id: "e1",
            summary,
            ...(description !== undefined ? { description } : {}),
            start: { dateTime: "2026-03-02T09:30:00Z" },
            end: { dateTime: "2026-03-02T10:00:00Z" },
          },
        ],
      },
      { id: "google-1", email: "a@example.test" },
    )[0]!;

  it.each([
    ["<b>Bold</b> &amp; <i>plain</i>", "Bold & plain"],
    ["line<br>break<br/>again", "line\nbreak\nagain"],
    ["<p>one</p><p>two</p>", "one\ntwo\n"],
    ['<a href="javascript:alert(1)">link</a><script>alert(2)</script>', "link"],
    ["&lt;not a tag&gt; &#x1F382; &#65;", "<not a tag> 🎂 A"],
    ["no markup at all", "no markup at all"],
  ])("shows %j as %j", (html, text) => {
    expect(plainText(html)).toBe(text);
  });

  it.each([
    [
      "Made here",
      "Notes\n\n(Created via Glimmet Den) [Glimmet Den Signature: Deploy-Alpha]",
      "Made here",
      "Notes [Glimmet Den Signature: Deploy-Alpha]",
      true,
    ],
    [
      "Elsewhere, signed",
      "Glimmet Den Signature",
      "Elsewhere, signed",
      "Glimmet Den Signature",
      true,
    ],
    ["📝 Task: Dentist", "(Created via Glimmet Den)", "Dentist", "", false],
    ["🎂 Birthday: Ana", "(Created via Glimmet Den)", "Ana", "", false],
    ["Foreign", undefined, "Foreign", "", false],
  ])("%j reads as %j", (summary, description, title, shown, tag) => {
    const e = event(summary, description);
    expect(shownTitle(e)).toBe(title);
    expect(shownDescription(e)).toBe(shown);
    expect(showsGlimmetTag(e)).toBe(tag);
  });

  it("skips list items without an id or a start and reads a missing list as empty", () => {
    const account = { id: "g", email: "g@example.test" };
    expect(
      eventsOf({ items: [{ summary: "x" }, { id: "y" }, 7] }, account),
    ).toEqual([]);
    expect(eventsOf({ error: { code: 401 } }, account)).toEqual([]);
  });
});

describe("the local day", () => {
  it("counts an event's day on the device's calendar, all-day events by their own day", () => {
    const lateEvening = new Date(2026, 2, 2, 23, 30);
    expect(localDayOf({ start: { dateTime: lateEvening.toISOString() } })).toBe(
      "2026-03-02",
    );
    expect(localDayOf({ start: { date: "2026-03-05" } })).toBe("2026-03-05");
    expect(localDateText(lateEvening)).toBe("2026-03-02");
  });

  it.each([
    ["2026-02-30", "12:00"],
    ["2026-13-01", "12:00"],
    ["2026-03-02", "24:00"],
    ["02/03/2026", "12:00"],
  ])("refuses %s %s", (day, time) => {
    expect(atLocalDay(day, time)).toBeUndefined();
  });

  it("lists from the last Sunday at local midnight for two weeks", () => {
    const wednesday = new Date(2026, 2, 4, 15, 0);
    const { timeMin, timeMax } = listWindow(wednesday);
    expect(timeMin).toEqual(new Date(2026, 2, 1, 0, 0));
    expect(timeMax).toEqual(new Date(2026, 2, 15, 0, 0));
    const sunday = new Date(2026, 2, 1, 0, 0);
    expect(listWindow(sunday).timeMin).toEqual(sunday);
  });
});

describe("the add form", () => {
  it("moves the end along with a later start and never lets it go before", () => {
    const form = emptyForm("2026-03-02");
    expect(withStartDate(form, "2026-03-05")).toMatchObject({
      startDate: "2026-03-05",
      endDate: "2026-03-05",
    });
    expect(withEndDate(form, "2026-03-01").endDate).toBe("2026-03-02");
  });

  it.each([
    ["task", "Dentist", "📝 Task: Dentist"],
    ["birthday", "Ana", "🎂 Birthday: Ana"],
    ["event", "  Picnic  ", "Picnic"],
  ] as const)("titles a %s %j as %j", (kind, title, summary) => {
    const draft = draftOf({ ...emptyForm("2026-03-02"), kind, title });
    expect(draft).toEqual({
      title: summary,
      description: `Created via Glimmet Den. Type: ${kind}`,
      date: "2026-03-02",
      time: "12:00",
    });
  });
});

describe("consent answers and nonces", () => {
  it("reads tokens from the fragment, else from the query, and Google's refusal", () => {
    expect(readConsentAnswer("#access_token=a&id_token=b", "")).toEqual({
      accessToken: "a",
      idToken: "b",
      error: null,
    });
    expect(readConsentAnswer("", "?access_token=q&id_token=r")).toMatchObject({
      accessToken: "q",
      idToken: "r",
    });
    expect(readConsentAnswer("#error=access_denied", "").error).toBe(
      "access_denied",
    );
  });

  it("draws base-36 characters evenly, redrawing bytes of 252 and above", () => {
    const bytes = [255, 252, 0, 35, 36, 251];
    const fill = (out: Uint8Array) => {
      out.fill(0);
      out.set(bytes.slice(0, out.length));
    };
    expect(randomBase36(4, fill)).toBe("0z0z");
    expect(randomBase36(13)).toMatch(/^[0-9a-z]{13}$/);
  });
});
