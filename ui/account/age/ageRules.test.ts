// Age from a date of birth on the local calendar, the valid range, the
// groups and the hints.
import { describe, expect, test } from "vitest";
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
