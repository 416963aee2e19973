import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createLiveReplies } from "../send/liveReplies.ts";
import { LiveRepliesProvider, splitBlocks } from "./LiveReply.tsx";
import {
  ConversationMessages,
  type ConversationMessagesProps,
} from "./ConversationMessages.tsx";
import type { ShownMessage } from "./viewTypes.ts";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

/** Animation frames the test runs by hand. */
function frames() {
  const queued = new Map<number, FrameRequestCallback>();
  let next = 1;
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    queued.set(next, callback);
    return next++;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => queued.delete(id));
  return {
    pending: () => queued.size,
    run() {
      const now = [...queued.values()];
      queued.clear();
      act(() => now.forEach((callback) => callback(0)));
    },
  };
}

const prompt: ShownMessage = { id: "u1", role: "user", content: "why?" };
const claude = (fields: Partial<ShownMessage>): ShownMessage => ({
  id: "m1",
  role: "ai",
  persona: "claude",
  content: "",
  status: "loading",
  ...fields,
});

const view = (
  message: ShownMessage,
  onRetry = vi.fn(),
): ConversationMessagesProps => ({
  messages: [prompt, message],
  language: "en",
  administrator: false,
  typing: false,
  onRetry,
  onOpenSettings: () => undefined,
});

describe("a reply as it is written", () => {
  it("shows the pieces as sanitised Markdown: the first at once, then at most once a frame", () => {
    const frame = frames();
    const live = createLiveReplies();
    const { rerender } = render(
      <LiveRepliesProvider value={live}>
        <ConversationMessages {...view(claude({}))} />
      </LiveRepliesProvider>,
    );
    expect(
      screen.getByRole("status", { name: "Claude is thinking" }),
    ).toBeTruthy();

    // The first piece shows at once, the next ones with the next frame.
    act(() => live.append("m1", "**Bold** start"));
    expect(document.querySelector("[data-streaming] strong")?.textContent).toBe(
      "Bold",
    );
    expect(frame.pending()).toBe(0);
    live.append("m1", " <img src=x onerror=alert(1)>and more");
    live.append("m1", "");
    live.append("m2", "another card's piece");
    expect(frame.pending()).toBe(1);
    frame.run();
    const streaming = document.querySelector("[data-streaming]")!;
    expect(streaming.querySelector("strong")?.textContent).toBe("Bold");
    expect(streaming.textContent).toContain("start and more");
    expect(streaming.innerHTML).not.toContain("onerror");
    expect(streaming.textContent).not.toContain("another card");
    expect(
      document
        .querySelector('[data-reply-card="m1"]')
        ?.getAttribute("data-status"),
    ).toBe("loading");

    // The stored reply takes over.
    rerender(
      <LiveRepliesProvider value={live}>
        <ConversationMessages
          {...view(
            claude({ content: "**Bold** start and more", status: "done" }),
          )}
        />
      </LiveRepliesProvider>,
    );
    live.clear("m1");
    expect(document.querySelector("[data-streaming]")).toBeNull();
    expect(document.querySelector(".reply-markdown strong")?.textContent).toBe(
      "Bold",
    );
  });

  it("a reply that broke off keeps its text, says why and offers Retry", () => {
    const onRetry = vi.fn();
    render(
      <ConversationMessages
        {...view(
          claude({
            content: "Half a reply",
            status: "done",
            errorInfo: { type: "stream", message: "Overloaded" },
          }),
          onRetry,
        )}
      />,
    );
    expect(document.querySelector(".reply-markdown")?.textContent).toContain(
      "Half a reply",
    );
    const notice = document.querySelector("[data-failure-notice]")!;
    expect(notice.textContent).toContain("The reply broke off: Overloaded.");
    act(() => screen.getByRole("button", { name: "Retry Response" }).click());
    expect(onRetry).toHaveBeenCalledWith("m1", "claude");
    expect(
      document
        .querySelector('[data-reply-card="m1"]')
        ?.getAttribute("data-failed"),
    ).toBe("true");
  });
});

describe("blocks of a reply being written", () => {
  it.each([
    ["one open paragraph", "Hello wor", [], "Hello wor"],
    ["finished paragraphs", "One\n\nTwo\n\nThr", ["One", "Two"], "Thr"],
    [
      "a blank line inside a code fence ends nothing",
      "Text\n\n```\na\n\nb\n```\n\nAfter",
      ["Text", "```\na\n\nb\n```"],
      "After",
    ],
    ["an open fence keeps the rest open", "```js\nx\n\ny", [], "```js\nx\n\ny"],
  ])("%s", (_name, text, done, open) => {
    expect(splitBlocks(text)).toEqual({ done, open });
  });
});
