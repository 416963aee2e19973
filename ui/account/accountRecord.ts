/**
 * The UI's mirror of the account document `users/{uid}`: the last snapshot,
 * or, until one arrives, a record made from the signed-in user.
 */
import type { CloudUser } from "../foundation/cloud/index.ts";

export type AccountRecord = Readonly<Record<string, unknown>> & {
  readonly uid: string;
  readonly email: string | null;
  readonly displayName: string | null;
  readonly photoURL: string | null;
};

type ProfileSource = Pick<
  CloudUser,
  "uid" | "email" | "displayName" | "photoURL" | "providerData"
>;

/** The user's photo, else the first provider's photo, else null. */
export function photoOf(user: Pick<CloudUser, "photoURL" | "providerData">) {
  return user.photoURL || user.providerData[0]?.photoURL || null;
}

/** The part of an e-mail address before the at-sign, or "" without one. */
export function localPart(email: string | null | undefined): string {
  return email ? (email.split("@")[0] ?? "") : "";
}

/** The user's name, else the e-mail's local part, else `fallback`. */
export function nameOf(
  user: Pick<CloudUser, "displayName" | "email">,
  fallback: string,
): string {
  return user.displayName || localPart(user.email) || fallback;
}

export function recordFromUser(user: ProfileSource): AccountRecord {
  return {
    uid: user.uid,
    email: user.email,
    displayName: nameOf(user, "Swarm Member"),
    photoURL: photoOf(user),
  };
}

/**
 * The record after a user change: made anew for another account, else the
 * previous one with e-mail, name and photo refreshed where the user has them.
 */
export function nextRecord(
  previous: AccountRecord | null,
  user: ProfileSource,
  userChanged: boolean,
): AccountRecord {
  if (userChanged || !previous || previous.uid !== user.uid) {
    return recordFromUser(user);
  }
  const photo = photoOf(user);
  return {
    ...previous,
    ...(user.email ? { email: user.email } : {}),
    ...(user.displayName ? { displayName: user.displayName } : {}),
    ...(photo ? { photoURL: photo } : {}),
  };
}

/** A document's data as the record (fields the UI needs filled in). */
export function recordFromDocument(
  uid: string,
  data: Readonly<Record<string, unknown>>,
): AccountRecord {
  const text = (value: unknown) => (typeof value === "string" ? value : null);
  return {
    ...data,
    uid: text(data["uid"]) ?? uid,
    email: text(data["email"]),
    displayName: text(data["displayName"]),
    photoURL: text(data["photoURL"]),
  };
}
