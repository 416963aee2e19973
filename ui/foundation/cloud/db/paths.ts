/** Document and collection paths, checked as the service checks them. */
import { invalidArgument } from "../errors.ts";

const MAX_SEGMENT_BYTES = 1500;

function segmentsOf(path: string): string[] {
  const segments = path.split("/");
  for (const segment of segments) {
    if (
      segment === "" ||
      segment === "." ||
      segment === ".." ||
      // eslint-disable-next-line no-control-regex
      /[\u0000-\u001f\u007f]/.test(segment) ||
      new TextEncoder().encode(segment).length > MAX_SEGMENT_BYTES
    ) {
      throw invalidArgument(`Invalid path "${path}".`);
    }
  }
  return segments;
}

/** A document path has an even number of segments. */
export function documentPath(path: string): string {
  if (segmentsOf(path).length % 2 !== 0) {
    throw invalidArgument(
      `Invalid document path "${path}": it must have an even number of segments.`,
    );
  }
  return path;
}

/** A collection path has an odd number of segments. */
export function collectionPath(path: string): string {
  if (segmentsOf(path).length % 2 !== 1) {
    throw invalidArgument(
      `Invalid collection path "${path}": it must have an odd number of segments.`,
    );
  }
  return path;
}

export const documentId = (path: string): string =>
  path.slice(path.lastIndexOf("/") + 1);

export const parentCollection = (path: string): string =>
  path.slice(0, path.lastIndexOf("/"));

const ID_ALPHABET =
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

/** A new 20-character document id from the cryptographic random source. */
export function generateDocumentId(): string {
  const bytes = new Uint8Array(40);
  let id = "";
  while (id.length < 20) {
    crypto.getRandomValues(bytes);
    for (const byte of bytes) {
      // 248 = 4 × 62: keeps the choice uniform.
      if (byte < 248 && id.length < 20) id += ID_ALPHABET[byte % 62];
    }
  }
  return id;
}
