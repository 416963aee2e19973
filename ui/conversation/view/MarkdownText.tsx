import { useMemo } from "react";
import { renderMarkdown } from "./markdown.ts";

/** A reply's Markdown, rendered and sanitised. */
export function MarkdownText(props: { text: string; className?: string }) {
  const html = useMemo(() => renderMarkdown(props.text), [props.text]);
  return (
    <div
      className={`reply-markdown ${props.className ?? ""}`}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
