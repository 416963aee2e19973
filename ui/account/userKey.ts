/**
 * The key all per-account work is tied to: the account's uid and whether it
 * is a guest. A continuation that started under one key does nothing once
 * another key is current.
 */
export interface KeyedUser {
  readonly uid: string;
  readonly isAnonymous: boolean;
}

export type UserKey = string;

export function userKeyOf(user: KeyedUser | null | undefined): UserKey | null {
  if (!user) return null;
  return `${user.uid}:${user.isAnonymous ? "anonymous" : "authenticated"}`;
}
