/**
 * Age from a date of birth, the valid range and the age group that decides
 * whether restricted modes open. Dates are read at local midnight.
 */
import { atLocalDay, localDateText } from "../../foundation/dates/localDate.ts";
import type { TextKey } from "../../foundation/i18n/translate.ts";

export const MIN_AGE = 10;
export const MAX_AGE = 120;

export type AgeGroup = "unknown" | "under13" | "age13Plus";

/** Whole years since `dob` ("YYYY-MM-DD") on `today`; null for no real date. */
export function ageFromDob(
  dob: string | null | undefined,
  today: Date,
): number | null {
  if (!dob) return null;
  const birth = atLocalDay(dob);
  if (!birth) return null;
  let years = today.getFullYear() - birth.getFullYear();
  const birthdayPassed =
    today.getMonth() > birth.getMonth() ||
    (today.getMonth() === birth.getMonth() &&
      today.getDate() >= birth.getDate());
  if (!birthdayPassed) years -= 1;
  return years;
}

export const isValidAge = (age: number | null | undefined): age is number =>
  typeof age === "number" &&
  Number.isInteger(age) &&
  age >= MIN_AGE &&
  age <= MAX_AGE;

/** The valid age from `dob`, or null. */
export function validAgeFromDob(
  dob: string | null | undefined,
  today: Date,
): number | null {
  const age = ageFromDob(dob, today);
  return isValidAge(age) ? age : null;
}

export function ageGroup(age: number | null | undefined): AgeGroup {
  if (!isValidAge(age)) return "unknown";
  return age < 13 ? "under13" : "age13Plus";
}

/** The date field's limits: 120 years ago to 10 years ago. */
export function dobRange(today: Date): { min: string; max: string } {
  const shifted = (years: number) =>
    localDateText(
      new Date(today.getFullYear() - years, today.getMonth(), today.getDate()),
    );
  return { min: shifted(MAX_AGE), max: shifted(MIN_AGE) };
}

// The refusals and hints, as keys of the text tables: the dialog shows them
// in the page's language.
export const DOB_REQUIRED = "age_dob_required" satisfies TextKey;
export const INVALID_DOB = "age_invalid_dob" satisfies TextKey;
export const TOO_YOUNG = "age_too_young" satisfies TextKey;
export const TOO_OLD_HINT = "age_too_old_hint" satisfies TextKey;
export const TOO_OLD = "age_too_old" satisfies TextKey;
export type AgeRefusal =
  | typeof DOB_REQUIRED
  | typeof INVALID_DOB
  | typeof TOO_YOUNG
  | typeof TOO_OLD_HINT
  | typeof TOO_OLD;

/** The dialog's inline hint while the date gives no valid age; null when valid. */
export function ageHint(age: number | null): AgeRefusal | null {
  if (age === null) return INVALID_DOB;
  if (age < MIN_AGE) return TOO_YOUNG;
  if (age > MAX_AGE) return TOO_OLD_HINT;
  return null;
}

/** The refusal of `verifyAge`, or null when the date is acceptable. */
export function verifyRefusal(dob: string, today: Date): AgeRefusal | null {
  if (!dob) return DOB_REQUIRED;
  const age = ageFromDob(dob, today);
  if (age === null) return INVALID_DOB;
  if (age < MIN_AGE) return TOO_YOUNG;
  if (age > MAX_AGE) return TOO_OLD;
  return null;
}

/** Milliseconds until 1 second after the next local midnight. */
export function untilAfterMidnight(now: Date): number {
  const next = new Date(
    now.getFullYear(),
    now.getMonth(),
    now.getDate() + 1,
    0,
    0,
    1,
  );
  return next.getTime() - now.getTime();
}
