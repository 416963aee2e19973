import { useLayoutEffect, useMemo, useRef } from "react";
import { REMOTE_SRC, renderMarkdown } from "./markdown.ts";

/**
 * Puts a "Load image" button before every held-back remote image; pressing
 * it fetches that one image.
 */
function offerRemoteImages(box: HTMLElement): void {
  for (const image of box.querySelectorAll<HTMLImageElement>(
    `img[${REMOTE_SRC}]`,
  )) {
    if (image.dataset.offered) continue; // effects may run twice in development
    image.dataset.offered = "1";
    const address = image.getAttribute(REMOTE_SRC) ?? "";
    image.hidden = true;
    const button = document.createElement("button");
    button.type = "button";
    button.className = "btn-secondary my-1 text-xs";
    button.textContent = "Load image";
    button.title = address;
    button.setAttribute(
      "aria-label",
      `Load image${image.alt ? ` "${image.alt}"` : ""} from ${safeHost(address)}`,
    );
    button.addEventListener("click", () => {
      image.src = address;
      image.removeAttribute(REMOTE_SRC);
      image.hidden = false;
      button.remove();
    });
    image.before(button);
  }
}

const safeHost = (address: string) => {
  try {
    return new URL(address).host || "another site";
  } catch {
    return "another site";
  }
};

/** A reply's Markdown, rendered and sanitised. */
export function MarkdownText(props: { text: string; className?: string }) {
  const html = useMemo(() => renderMarkdown(props.text), [props.text]);
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (box.current) offerRemoteImages(box.current);
  }, [html]);
  return (
    <div
      ref={box}
      className={`reply-markdown ${props.className ?? ""}`}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
