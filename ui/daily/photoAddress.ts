/**
 * Which photo addresses a meme may show. A photo comes from the person (a
 * pasted link, an upload) or from settings, so it is only ever an http(s)
 * address, an image data address or one of the program's own "/" paths,
 * and it is drawn with <img>, never placed inside CSS.
 */
const DATA_IMAGE =
  /^data:image\/(png|jpeg|gif|webp|avif);base64,[A-Za-z0-9+/]+=*$/;

export function safePhotoAddress(text: string): string | undefined {
  const address = text.trim();
  if (address === "") return undefined;
  if (address.startsWith("data:"))
    return DATA_IMAGE.test(address) ? address : undefined;
  // "/x.jpg" is our own image; "//host/x" would reach another site.
  if (address.startsWith("/"))
    return address.startsWith("//") || address.includes("\\")
      ? undefined
      : address;
  try {
    const url = new URL(address);
    return url.protocol === "https:" || url.protocol === "http:"
      ? url.href
      : undefined;
  } catch {
    return undefined;
  }
}

/** Our own images go out with the same-origin referrer rule, others with none. */
export const referrerPolicyFor = (
  address: string,
): "same-origin" | "no-referrer" =>
  address.startsWith("/") ? "same-origin" : "no-referrer";
