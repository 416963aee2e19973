import { Parser } from "marked";
import { describe, expect, it, vi } from "vitest";
import { REMOTE_SRC, renderMarkdown } from "./markdown.ts";

/** Renders into a detached element, as the page would show it. */
function rendered(text: string): HTMLElement {
  const box = document.createElement("div");
  box.innerHTML = renderMarkdown(text);
  return box;
}

const activeAttributes = (box: HTMLElement) =>
  Array.from(box.querySelectorAll("*")).flatMap((element) =>
    Array.from(element.attributes)
      .filter(
        (a) =>
          a.name.startsWith("on") ||
          /^\s*(javascript|vbscript):/i.test(a.value) ||
          /^\s*data:text\/html/i.test(a.value),
      )
      .map((a) => `${element.localName}[${a.name}=${a.value}]`),
  );

describe("reply Markdown", () => {
  it.each([
    ["image with onerror", '<img src="x" onerror="alert(1)">'],
    ["script tag", "<script>alert(1)</script>"],
    ["markdown javascript link", "[click me](javascript:alert(1))"],
    ["html javascript link", '<a href="javascript:alert(1)">x</a>'],
    ["entity-hidden javascript link", "[x](&#106;avascript:alert(1))"],
    ["svg onload", '<svg onload="alert(1)"><circle r="4"/></svg>'],
    ["iframe", '<iframe src="javascript:alert(1)"></iframe>'],
    ["body onload", '<body onload="alert(1)">hi</body>'],
    ["style overlay", '<div style="position:fixed;inset:0">cover</div>'],
    [
      "form with action",
      '<form action="javascript:alert(1)"><button>go</button></form>',
    ],
    [
      "data html link",
      "[x](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)",
    ],
    ["event in markdown image", '![a" onerror="alert(1)](x.png)'],
  ])("renders %s inert", (_name, reply) => {
    const box = rendered(reply);
    expect(
      box.querySelector("script, iframe, form, style, object, embed"),
    ).toBeNull();
    expect(activeAttributes(box)).toEqual([]);
    expect(box.querySelector("[style]")).toBeNull();
  });

  it("keeps ordinary Markdown and opens links in a new window", () => {
    const box = rendered(
      "**bold** and `code`\n\n- one\n- two\n\n[docs](https://example.test/a)",
    );
    expect(box.querySelector("strong")?.textContent).toBe("bold");
    expect(box.querySelector("code")?.textContent).toBe("code");
    expect(box.querySelectorAll("li")).toHaveLength(2);
    const link = box.querySelector("a")!;
    expect(link.getAttribute("href")).toBe("https://example.test/a");
    expect(link.getAttribute("target")).toBe("_blank");
    expect(link.getAttribute("rel")).toBe("noopener noreferrer");
  });
});

describe("images in replies", () => {
  it.each([
    [
      "markdown image elsewhere",
      "![chart](https://evil.example/c.png?q=secret)",
      null,
      "https://evil.example/c.png?q=secret",
    ],
    [
      "html image elsewhere",
      '<img src="//evil.example/x.gif" alt="x">',
      null,
      "//evil.example/x.gif",
    ],
    [
      "image carried in the reply",
      "![dot](data:image/png;base64,iVBORw0KGgo=)",
      "data:image/png;base64,iVBORw0KGgo=",
      null,
    ],
    [
      "image of this site",
      "![logo](/icons/icon-any.svg)",
      "/icons/icon-any.svg",
      null,
    ],
  ])("%s", (_label, text, src, held) => {
    const image = rendered(text).querySelector("img")!;
    expect(image.getAttribute("src")).toBe(src);
    expect(image.getAttribute(REMOTE_SRC)).toBe(held);
    expect(image.hasAttribute("srcset")).toBe(false);
  });
});

describe("rendering cost", () => {
  it("renders each text once, however often it is shown", () => {
    const parse = vi.spyOn(Parser, "parse");
    const text = `A reply shown by many cards ${Math.random()}`;
    const first = renderMarkdown(text);
    for (let i = 0; i < 5; i++) expect(renderMarkdown(text)).toBe(first);
    expect(parse).toHaveBeenCalledTimes(1);
    renderMarkdown(`${text} and another`);
    expect(parse).toHaveBeenCalledTimes(2);
    parse.mockRestore();
  });
});
