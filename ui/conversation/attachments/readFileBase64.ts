/**
 * Base64 of a file without holding the page's thread: the browser encodes
 * slices of the file (FileReader data addresses) and the page only strings
 * them together, one task per slice. A slice is a multiple of three bytes,
 * so the slices' base64 texts join into the file's base64 with no padding
 * in between.
 */

/** 3 MiB: a multiple of three bytes, small enough that each step is short. */
export const SLICE_BYTES = 3 * 1_048_576;

export const READ_FAILED = "Failed to read file contents.";

function readSlice(slice: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = typeof reader.result === "string" ? reader.result : "";
      const comma = url.indexOf(",");
      if (comma < 0) reject(new Error(READ_FAILED));
      else resolve(url.slice(comma + 1));
    };
    reader.onerror = () => reject(new Error(READ_FAILED));
    reader.readAsDataURL(slice);
  });
}

/** The file's base64 as consecutive pieces, to join or to stream into a body. */
export async function readBase64Parts(
  file: Blob,
  sliceBytes = SLICE_BYTES,
): Promise<string[]> {
  if (sliceBytes % 3 !== 0)
    throw new Error("slices must be whole base64 groups");
  const parts: string[] = [];
  for (let at = 0; at < file.size; at += sliceBytes)
    parts.push(await readSlice(file.slice(at, at + sliceBytes)));
  return parts;
}

export interface Base64File {
  readonly base64: string;
  readonly mimeType: string;
  readonly dataUrl: string;
}

export async function readFileBase64(file: Blob): Promise<Base64File> {
  const base64 = (await readBase64Parts(file)).join("");
  const mimeType = file.type || "application/octet-stream";
  return { base64, mimeType, dataUrl: `data:${mimeType};base64,${base64}` };
}

/**
 * A JSON request body whose `field` holds the base64 pieces, built as a Blob
 * so the large text is never copied into one string or run through
 * JSON.stringify (base64 needs no escaping).
 */
export function jsonBodyWithBase64(
  field: string,
  parts: readonly string[],
  rest: Record<string, unknown>,
): Blob {
  const tail = JSON.stringify(rest);
  const after = tail === "{}" ? "}" : `,${tail.slice(1)}`;
  return new Blob([`{${JSON.stringify(field)}:"`, ...parts, `"`, after], {
    type: "application/json",
  });
}
