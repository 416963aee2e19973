/**
 * Replies are model output and therefore untrusted: they are rendered as
 * Markdown and the resulting HTML is sanitised before it reaches the page.
 * Links always open in a new window, away from the workspace.
 */
import createDOMPurify, { type DOMPurify } from "dompurify";
import { Marked } from "marked";

const markdown = new Marked({ gfm: true, breaks: true, async: false });

let purifier: DOMPurify | null = null;

/** One sanitiser per window, with the link rule installed once. */
function sanitiser(): DOMPurify {
  if (purifier) return purifier;
  const made = createDOMPurify(window);
  made.addHook("afterSanitizeAttributes", (node) => {
    if (node.nodeName !== "A" || !node.hasAttribute("href")) return;
    node.setAttribute("target", "_blank");
    node.setAttribute("rel", "noopener noreferrer");
  });
  purifier = made;
  return made;
}

/** Markdown text → HTML that is safe to insert into the page. */
export function renderMarkdown(text: string): string {
  const html = markdown.parse(text) as string;
  return sanitiser().sanitize(html, {
    // Forms and style sheets could restyle or overlay the workspace.
    FORBID_TAGS: ["style", "form", "input", "button", "textarea", "select"],
    FORBID_ATTR: ["style"],
  });
}
