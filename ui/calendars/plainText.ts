/**
 * Event texts arrive from Google as written by any calendar program, often
 * with HTML (<b>, <br>, links, entities). They are shown as plain text:
 * line breaks kept, tags dropped, entities decoded.
 */

const NAMED: Readonly<Record<string, string>> = {
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
  nbsp: " ",
};

function decodeEntities(text: string): string {
  return text.replace(
    /&(#x[0-9a-f]+|#\d+|[a-z]+);/gi,
    (whole, name: string) => {
      if (name[0] === "#") {
        const code =
          name[1] === "x" || name[1] === "X"
            ? parseInt(name.slice(2), 16)
            : parseInt(name.slice(1), 10);
        return Number.isFinite(code) && code > 0 && code <= 0x10ffff
          ? String.fromCodePoint(code)
          : whole;
      }
      return NAMED[name.toLowerCase()] ?? whole;
    },
  );
}

export function plainText(text: string): string {
  if (!/[<&]/.test(text)) return text;
  const withBreaks = text
    .replace(/<(script|style)\b[^>]*>[\s\S]*?<\/\1\s*>/gi, "")
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<\/(p|div|li|h[1-6]|tr)\s*>/gi, "\n");
  return decodeEntities(withBreaks.replace(/<\/?[a-z!][^>]*>/gi, "")).replace(
    /\n{3,}/g,
    "\n\n",
  );
}
