/**
 * What the identity panel's avatar shows: the account's photo when it is an
 * http(s) address (anything else — data:, javascript:, relative paths — is
 * never put into an image), else up to two initials of the name, or of the
 * e-mail address when there is no name.
 */
type AvatarView =
  | { readonly kind: "photo"; readonly src: string }
  | { readonly kind: "initials"; readonly text: string };

function photoAddress(value: string | null | undefined): string | null {
  if (!value) return null;
  try {
    const url = new URL(value.trim());
    return url.protocol === "https:" || url.protocol === "http:"
      ? url.href
      : null;
  } catch {
    return null;
  }
}

/** First letters of the first and last word; "?" when nothing is left. */
export function initialsOf(
  name: string | null | undefined,
  email?: string | null,
): string {
  const words = (name ?? "").trim().split(/\s+/).filter(Boolean);
  const source =
    words.length > 0
      ? words
      : [(email ?? "").split("@")[0] ?? ""].filter(Boolean);
  const first = source[0];
  if (!first) return "?";
  const last = source.length > 1 ? source[source.length - 1]! : "";
  // Whole characters, so a name starting with an emoji or a surrogate pair stays intact.
  const letter = (word: string) => Array.from(word)[0] ?? "";
  return (letter(first) + letter(last)).toLocaleUpperCase();
}

export function avatarView(account: {
  readonly photoURL?: string | null | undefined;
  readonly displayName?: string | null | undefined;
  readonly email?: string | null | undefined;
}): AvatarView {
  const src = photoAddress(account.photoURL);
  return src
    ? { kind: "photo", src }
    : {
        kind: "initials",
        text: initialsOf(account.displayName, account.email),
      };
}
