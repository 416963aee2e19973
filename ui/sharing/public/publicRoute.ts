/**
 * The two public pages, chosen from the location path before anything about
 * the signed-in account is known. The id or handle names one document, so
 * anything that is not a single well-formed segment is "not found" at once.
 */
import { isHandle, isShareId } from "../addresses.ts";

export type PublicRoute =
  | { readonly kind: "shared"; readonly shareId: string | null }
  | { readonly kind: "profile"; readonly handle: string | null };

function decoded(text: string): string | null {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

export function publicRoute(path: string): PublicRoute | null {
  if (path.startsWith("/shared/")) {
    const id = decoded(path.slice("/shared/".length));
    return {
      kind: "shared",
      shareId: id !== null && isShareId(id) ? id : null,
    };
  }
  if (path.startsWith("/u/")) {
    const handle = decoded(path.slice("/u/".length));
    return {
      kind: "profile",
      handle: handle !== null && isHandle(handle) ? handle : null,
    };
  }
  return null;
}
