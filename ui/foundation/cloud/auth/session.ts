/**
 * The signed-in session as the service hands it out, and its persistence in
 * the page's local storage so a reload keeps the user signed in.
 */
import type { SafeStorage } from "../../storage/safeStorage.ts";
import type { ProviderInfo } from "../types.ts";

export const SESSION_KEY = "glimmet_den_cloud_session";

export interface UserRecord {
  readonly uid: string;
  readonly email: string | null;
  readonly emailVerified: boolean;
  readonly isAnonymous: boolean;
  readonly displayName: string | null;
  readonly photoURL: string | null;
  readonly tenantId: string | null;
  readonly providerData: readonly ProviderInfo[];
}

export interface Session {
  readonly user: UserRecord;
  readonly idToken: string;
  readonly refreshToken: string;
  /** Milliseconds since the epoch at which the identity token expires. */
  readonly expiresAt: number;
}

/** The service's session answer. */
export interface SessionAnswer {
  user: unknown;
  idToken: string;
  refreshToken: string;
  expiresIn: number;
  isNewUser?: boolean;
}

const text = (value: unknown): string | null =>
  typeof value === "string" ? value : null;

function providerFrom(value: unknown): ProviderInfo | null {
  if (typeof value !== "object" || value === null) return null;
  const p = value as Record<string, unknown>;
  const providerId = text(p["providerId"]);
  if (!providerId) return null;
  return {
    providerId,
    uid: text(p["uid"]) ?? "",
    displayName: text(p["displayName"]),
    email: text(p["email"]),
    photoURL: text(p["photoURL"]),
  };
}

/** Only the identity fields, checked; null when the record is unusable. */
export function userRecordFrom(value: unknown): UserRecord | null {
  if (typeof value !== "object" || value === null) return null;
  const u = value as Record<string, unknown>;
  const uid = text(u["uid"]);
  if (!uid) return null;
  const providers = Array.isArray(u["providerData"]) ? u["providerData"] : [];
  return {
    uid,
    email: text(u["email"]),
    emailVerified: u["emailVerified"] === true,
    isAnonymous: u["isAnonymous"] === true,
    displayName: text(u["displayName"]),
    photoURL: text(u["photoURL"]),
    tenantId: text(u["tenantId"]),
    providerData: providers
      .map(providerFrom)
      .filter((p): p is ProviderInfo => p !== null),
  };
}

/** The `exp` claim of a JWT in milliseconds, or undefined. */
export function tokenExpiry(token: string): number | undefined {
  const payload = token.split(".")[1];
  if (!payload) return undefined;
  try {
    const base64 = payload.replace(/-/g, "+").replace(/_/g, "/");
    const claims: unknown = JSON.parse(atob(base64));
    const exp = (claims as { exp?: unknown }).exp;
    return typeof exp === "number" ? exp * 1000 : undefined;
  } catch {
    return undefined;
  }
}

export function sessionFrom(answer: SessionAnswer, now: number): Session {
  const user = userRecordFrom(answer.user);
  if (!user || typeof answer.idToken !== "string") {
    throw new Error("The service answered an unreadable session.");
  }
  return {
    user,
    idToken: answer.idToken,
    refreshToken: answer.refreshToken,
    expiresAt:
      tokenExpiry(answer.idToken) ?? now + (answer.expiresIn ?? 3600) * 1000,
  };
}

export function loadSession(storage: SafeStorage): Session | null {
  const stored = storage.get(SESSION_KEY);
  if (!stored) return null;
  try {
    const value = JSON.parse(stored) as Partial<Session>;
    const user = userRecordFrom(value.user);
    if (
      !user ||
      typeof value.idToken !== "string" ||
      typeof value.refreshToken !== "string" ||
      typeof value.expiresAt !== "number"
    ) {
      return null;
    }
    return {
      user,
      idToken: value.idToken,
      refreshToken: value.refreshToken,
      expiresAt: value.expiresAt,
    };
  } catch {
    return null;
  }
}

export function saveSession(storage: SafeStorage, session: Session | null) {
  if (session) storage.set(SESSION_KEY, JSON.stringify(session));
  else storage.remove(SESSION_KEY);
}
