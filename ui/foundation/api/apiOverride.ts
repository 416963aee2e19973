/**
 * The API address override receives the signed-in person's identity token
 * with every request, so only addresses that keep it private are taken:
 * https anywhere, plain http only on this machine, or the page's own origin.
 */

import type { TextKey } from "../i18n/translate.ts";

const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);

/** The refusal, as a key of the text tables. */
export const OVERRIDE_REFUSED = "device_api_refused" satisfies TextKey;

/** Why `address` cannot be the API override, or null when it can. */
export function overrideProblem(
  address: string,
  pageOrigin?: string,
): typeof OVERRIDE_REFUSED | null {
  let url: URL;
  try {
    url = new URL(address.trim());
  } catch {
    return OVERRIDE_REFUSED;
  }
  if (url.username || url.password) return OVERRIDE_REFUSED;
  if (url.protocol === "https:" && url.hostname !== "") return null;
  if (url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname)) return null;
  if (pageOrigin && url.origin === pageOrigin) return null;
  return OVERRIDE_REFUSED;
}
