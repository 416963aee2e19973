/**
 * The linked-account list as stored on the device: a JSON array of
 * {id, email, provider}. What comes back is untyped, so each entry is
 * checked on its own and a bad one is dropped without losing the others.
 */
import { MAX_ACCOUNTS, type LinkedAccount } from "./types.ts";

const isText = (value: unknown): value is string =>
  typeof value === "string" && value.trim() !== "";

/** One stored entry, or undefined when it is not an account. */
export function storedAccount(entry: unknown): LinkedAccount | undefined {
  if (typeof entry !== "object" || entry === null || Array.isArray(entry))
    return undefined;
  const record = entry as Record<string, unknown>;
  const { id, email, provider, token } = record;
  if (!isText(id) || !isText(email) || !email.includes("@")) return undefined;
  if (provider !== "google") return undefined;
  // An earlier version stored the access token too; it is used until it fails.
  return isText(token)
    ? { id, email, provider, token }
    : { id, email, provider };
}

/** The accounts of a stored list: valid entries, no repeated id or e-mail, at most five. */
export function readStoredAccounts(stored: unknown): LinkedAccount[] {
  if (!Array.isArray(stored)) return [];
  const accounts: LinkedAccount[] = [];
  for (const entry of stored) {
    const account = storedAccount(entry);
    if (!account) continue;
    const email = account.email.toLowerCase();
    if (
      accounts.some(
        (a) => a.id === account.id || a.email.toLowerCase() === email,
      )
    )
      continue;
    accounts.push(account);
    if (accounts.length === MAX_ACCOUNTS) break;
  }
  return accounts;
}

/** The list as written back: never a token. */
export function accountsToStore(
  accounts: readonly LinkedAccount[],
): { id: string; email: string; provider: "google" }[] {
  return accounts.map(({ id, email, provider }) => ({ id, email, provider }));
}
