/**
 * Base64 of a file without holding the page's thread: the file is read a
 * slice at a time (the browser reads off the page's thread) and each slice
 * is encoded to ASCII bytes in a short task of its own. A slice is a
 * multiple of three bytes, so the slices' base64 joins into the file's
 * base64 with no padding in between. Request bodies are put together from
 * per-slice Blobs, so the large text is never one string, never passes
 * JSON.stringify and never needs a long copy.
 */

/** 384 KiB: a multiple of three bytes, encoded in a few milliseconds. */
export const SLICE_BYTES = 384 * 1024;

export const READ_FAILED = "Failed to read file contents.";

const ALPHABET =
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const CODES = Uint8Array.from(ALPHABET, (c) => c.charCodeAt(0));
const PAD = 61; // "="

/** The base64 of `bytes` as ASCII bytes. */
export function encodeBase64Bytes(bytes: Uint8Array): Uint8Array {
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  const whole = bytes.length - (bytes.length % 3);
  let o = 0;
  for (let i = 0; i < whole; i += 3) {
    const n = (bytes[i]! << 16) | (bytes[i + 1]! << 8) | bytes[i + 2]!;
    out[o++] = CODES[n >>> 18]!;
    out[o++] = CODES[(n >>> 12) & 63]!;
    out[o++] = CODES[(n >>> 6) & 63]!;
    out[o++] = CODES[n & 63]!;
  }
  const rest = bytes.length - whole;
  if (rest > 0) {
    const n = (bytes[whole]! << 16) | (rest === 2 ? bytes[whole + 1]! << 8 : 0);
    out[o++] = CODES[n >>> 18]!;
    out[o++] = CODES[(n >>> 12) & 63]!;
    out[o++] = rest === 2 ? CODES[(n >>> 6) & 63]! : PAD;
    out[o++] = PAD;
  }
  return out;
}

async function sliceBytes(slice: Blob): Promise<Uint8Array> {
  try {
    return new Uint8Array(await slice.arrayBuffer());
  } catch {
    throw new Error(READ_FAILED);
  }
}

/** The file's base64, slice by slice, as ASCII bytes. */
export async function* base64Slices(
  file: Blob,
  sliceSize = SLICE_BYTES,
): AsyncGenerator<Uint8Array> {
  if (sliceSize % 3 !== 0)
    throw new Error("slices must be whole base64 groups");
  for (let at = 0; at < file.size; at += sliceSize)
    yield encodeBase64Bytes(await sliceBytes(file.slice(at, at + sliceSize)));
}

/** The file's base64 as one Blob of ASCII text. */
export async function readBase64Blob(
  file: Blob,
  sliceSize = SLICE_BYTES,
): Promise<Blob> {
  const parts: Blob[] = [];
  for await (const bytes of base64Slices(file, sliceSize))
    parts.push(new Blob([bytes as Uint8Array<ArrayBuffer>]));
  return new Blob(parts);
}

export interface Base64File {
  readonly base64: string;
  readonly mimeType: string;
  readonly dataUrl: string;
}

const ascii = new TextDecoder("latin1");

/** The file's base64 as text (for a picture sent inline to the models). */
export async function readFileBase64(file: Blob): Promise<Base64File> {
  const parts: string[] = [];
  for await (const bytes of base64Slices(file)) parts.push(ascii.decode(bytes));
  const base64 = parts.join("");
  const mimeType = file.type || "application/octet-stream";
  return { base64, mimeType, dataUrl: `data:${mimeType};base64,${base64}` };
}

/**
 * A JSON request body whose `field` holds the base64 text (base64 needs no
 * escaping), followed by the other fields.
 */
export function jsonBodyWithBase64(
  field: string,
  base64: Blob,
  rest: Record<string, unknown>,
): Blob {
  const tail = JSON.stringify(rest);
  const after = tail === "{}" ? "}" : `,${tail.slice(1)}`;
  return new Blob([`{${JSON.stringify(field)}:"`, base64, `"`, after], {
    type: "application/json",
  });
}
