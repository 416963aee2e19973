/**
 * Replies are model output and therefore untrusted: they are rendered as
 * Markdown and the resulting HTML is sanitised before it reaches the page.
 * Links always open in a new window, away from the workspace. Images from
 * other sites are not fetched until the person asks: a reply steered by a
 * hostile page could otherwise carry the conversation out in an image
 * address.
 */
import createDOMPurify, { type DOMPurify } from "dompurify";
import { Marked } from "marked";
import { boundedCache } from "./boundedCache.ts";

const markdown = new Marked({ gfm: true, breaks: true, async: false });

let purifier: DOMPurify | null = null;

/** Where a held-back image's address waits until the person loads it. */
export const REMOTE_SRC = "data-remote-src";

/** Images carried in the reply itself, or served by this site. */
export function loadsWithoutAsking(src: string): boolean {
  if (/^data:image\//i.test(src.trim())) return true;
  try {
    return new URL(src, window.location.href).origin === window.location.origin;
  } catch {
    return false;
  }
}

/** One sanitiser per window, with the link rule installed once. */
function sanitiser(): DOMPurify {
  if (purifier) return purifier;
  const made = createDOMPurify(window);
  made.addHook("afterSanitizeAttributes", (node) => {
    if (node.nodeName === "IMG") {
      const src = node.getAttribute("src") ?? "";
      if (!loadsWithoutAsking(src)) {
        node.removeAttribute("src");
        node.removeAttribute("srcset");
        if (src !== "") node.setAttribute(REMOTE_SRC, src);
      }
      return;
    }
    if (node.nodeName !== "A" || !node.hasAttribute("href")) return;
    node.setAttribute("target", "_blank");
    node.setAttribute("rel", "noopener noreferrer");
  });
  purifier = made;
  return made;
}

// Characters of text and HTML kept (about 2 bytes each): every reply of a
// long conversation, read through once, several times over.
const CACHE_BUDGET_CHARS = 4_000_000;
const weigh = (key: string, value: string) => key.length + value.length;
const renderedTexts = boundedCache<string>(CACHE_BUDGET_CHARS, weigh);
const sanitisedHtml = boundedCache<string>(CACHE_BUDGET_CHARS, weigh);

/**
 * Markdown text → HTML that is safe to insert into the page. Each text is
 * rendered once and each rendered HTML sanitised once for the window's life
 * (within the caches' budget), whichever card or preview shows it.
 */
export function renderMarkdown(text: string): string {
  return renderedTexts.remember(text, () => {
    const html = markdown.parse(text) as string;
    return sanitisedHtml.remember(html, () =>
      sanitiser().sanitize(html, {
        // Forms and style sheets could restyle or overlay the workspace.
        FORBID_TAGS: ["style", "form", "input", "button", "textarea", "select"],
        FORBID_ATTR: ["style"],
      }),
    );
  });
}
