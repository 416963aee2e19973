import { describe, expect, it, vi } from "vitest";
import { interceptOutsideLink, openExternalUrlWith } from "./externalUrl";

describe("openExternalUrl", () => {
  it("opens a new browsing context without opener or referrer off the desktop", async () => {
    const open = vi.fn();
    await openExternalUrlWith("https://x.test", {
      desktop: undefined,
      win: { open },
    });
    expect(open.mock.calls).toEqual([
      ["https://x.test", "_blank", "noopener,noreferrer"],
    ]);
  });

  it("asks the desktop host to open it", async () => {
    const calls: unknown[] = [];
    const open = vi.fn();
    await openExternalUrlWith("mailto:a@b.test", {
      desktop: { invoke: async (...args) => void calls.push(args) },
      win: { open },
    });
    expect(calls).toEqual([["open_url", { url: "mailto:a@b.test" }]]);
    expect(open).not.toHaveBeenCalled();
  });

  it("logs the address, message and stack of a host failure and rethrows", async () => {
    const failure = new Error(
      "The address could not be opened with the default application.",
    );
    const logError = vi.fn();
    await expect(
      openExternalUrlWith("https://x.test", {
        desktop: { invoke: () => Promise.reject(failure) },
        win: { open: vi.fn() },
        logError,
      }),
    ).rejects.toBe(failure);
    expect(logError.mock.calls[0]?.[1]).toEqual({
      url: "https://x.test",
      message: failure.message,
      stack: failure.stack,
    });
  });
});

describe("interceptOutsideLink", () => {
  function click(html: string, init: MouseEventInit = {}, prevent = false) {
    document.body.innerHTML = html;
    const target = document.querySelector("[data-target]") ?? document.body;
    const event = new MouseEvent("click", {
      bubbles: true,
      cancelable: true,
      button: 0,
      ...init,
    });
    if (prevent) event.preventDefault();
    Object.defineProperty(event, "target", { value: target });
    return { event, taken: interceptOutsideLink(event) };
  }

  it.each<[string, string, MouseEventInit, boolean, string | undefined]>([
    [
      "https link",
      '<a href="https://x.test"><span data-target>go</span></a>',
      {},
      false,
      "https://x.test",
    ],
    [
      "upper-case scheme",
      '<a href="HTTP://x.test" data-target>go</a>',
      {},
      false,
      "HTTP://x.test",
    ],
    [
      "mailto",
      '<a href="mailto:a@b.test" data-target>m</a>',
      {},
      false,
      "mailto:a@b.test",
    ],
    ["in-app path", '<a href="/app" data-target>a</a>', {}, false, undefined],
    [
      "javascript scheme",
      '<a href="javascript:alert(1)" data-target>a</a>',
      {},
      false,
      undefined,
    ],
    [
      "middle button",
      '<a href="https://x.test" data-target>go</a>',
      { button: 1 },
      false,
      undefined,
    ],
    [
      "already handled",
      '<a href="https://x.test" data-target>go</a>',
      {},
      true,
      undefined,
    ],
    ["not in a link", "<p data-target>text</p>", {}, false, undefined],
  ])("%s", (_label, html, init, prevented, expected) => {
    const { event, taken } = click(html, init, prevented);
    expect(taken).toBe(expected);
    expect(event.defaultPrevented).toBe(prevented || expected !== undefined);
  });
});
