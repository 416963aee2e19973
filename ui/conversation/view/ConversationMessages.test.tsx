import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
} from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { notices } from "../../foundation/notices/notices.ts";
import {
  ConversationMessages,
  type ConversationMessagesProps,
} from "./ConversationMessages.tsx";
import type { ShownMessage } from "./viewTypes.ts";

afterEach(() => {
  cleanup();
  notices.list().forEach((n) => notices.dismiss(n.id));
});

const prompt: ShownMessage = { id: "u1", role: "user", content: "why?" };
const reply = (
  id: string,
  persona: string,
  content: string,
  status = "done",
): ShownMessage => ({ id, role: "ai", persona, content, status });

let redrawWith: ((props: ConversationMessagesProps) => void) | null = null;

function draw(
  messages: ShownMessage[],
  overrides: Partial<ConversationMessagesProps> = {},
) {
  const props: ConversationMessagesProps = {
    messages,
    language: "en",
    administrator: false,
    typing: false,
    onRetry: vi.fn(),
    onOpenSettings: vi.fn(),
    ...overrides,
  };
  const { rerender } = render(<ConversationMessages {...props} />);
  redrawWith = (next) => rerender(<ConversationMessages {...next} />);
  return props;
}

/** Draws the same view again with other messages. */
const redraw =
  (props: ConversationMessagesProps) => (messages: ShownMessage[]) =>
    redrawWith!({ ...props, messages });

const card = (id: string) =>
  document.querySelector(`[data-reply-card="${id}"]`) as HTMLElement;
/** The card's action bar while it is shown (it keeps its place while hidden). */
const actionBar = (id: string) =>
  card(id).querySelector('[data-action-bar][data-shown="true"]');

describe("reply cards", () => {
  it("draws a turn in persona order with the loading card's retry", () => {
    const props = draw([
      prompt,
      reply("g", "grok", "", "loading"),
      reply("f", "flash", "fast"),
    ]);
    const order = Array.from(
      document.querySelectorAll("[data-reply-card]"),
    ).map((el) => el.getAttribute("data-persona"));
    expect(order).toEqual(["flash", "grok"]);
    fireEvent.click(screen.getByRole("button", { name: "Retry Response" }));
    expect(props.onRetry).toHaveBeenCalledWith("g", "grok");
  });

  it("disables retry while a send runs", () => {
    draw([prompt, reply("g", "grok", "", "loading")], { typing: true });
    expect(
      (
        screen.getByRole("button", {
          name: "Retry Response",
        }) as HTMLButtonElement
      ).disabled,
    ).toBe(true);
  });

  it("keeps the action bar while pressing inside it and hides it on a press elsewhere", () => {
    draw([prompt, reply("f", "flash", "fast"), reply("p", "pro", "deep")]);
    expect(actionBar("f")).toBeNull();
    fireEvent.pointerDown(card("f"));
    expect(actionBar("f")).not.toBeNull();
    fireEvent.pointerDown(actionBar("f")!.querySelector("button")!);
    expect(actionBar("f")).not.toBeNull();
    fireEvent.pointerDown(card("p"));
    expect(actionBar("f")).toBeNull();
    expect(actionBar("p")).not.toBeNull();
    fireEvent.pointerDown(document.body);
    expect(actionBar("p")).toBeNull();
  });

  it("shows the bar while hovered and never on a loading card", () => {
    draw([
      prompt,
      reply("f", "flash", "fast"),
      reply("g", "grok", "", "loading"),
    ]);
    // Hidden, the bar still takes its room and nothing in it is reachable.
    const hidden = card("f").querySelector("[data-action-bar]") as HTMLElement;
    expect(hidden.style.visibility).toBe("hidden");
    expect(screen.queryByRole("button", { name: "Copy Response" })).toBeNull();
    fireEvent.mouseEnter(card("f"));
    expect(actionBar("f")).not.toBeNull();
    fireEvent.mouseLeave(card("f"));
    expect(actionBar("f")).toBeNull();
    fireEvent.pointerDown(card("g"));
    expect(actionBar("g")).toBeNull();
  });

  it("shows the bar while keyboard focus is inside the card", () => {
    draw([prompt, reply("f", "flash", "fast"), reply("p", "pro", "b")]);
    act(() => card("f").focus());
    expect(actionBar("f")).not.toBeNull();
    act(() => (actionBar("f")!.querySelector("button") as HTMLElement).focus());
    expect(actionBar("f")).not.toBeNull();
    act(() => card("p").focus());
    expect(actionBar("f")).toBeNull();
    expect(actionBar("p")).not.toBeNull();
  });

  it("disables both vote buttons once the reply has a vote", () => {
    const cast = vi.fn();
    const votes = {
      voteOf: (m: ShownMessage) => (m.id === "f" ? ("good" as const) : null),
      cast,
    };
    draw([prompt, reply("f", "flash", "a"), reply("p", "pro", "b")], {
      seams: { votes },
    });
    fireEvent.pointerDown(card("f"));
    for (const name of ["Good Response", "Bad Response"]) {
      const button = card("f").querySelector(
        `[aria-label="${name}"]`,
      ) as HTMLButtonElement;
      expect(button.disabled).toBe(true);
    }
    fireEvent.pointerDown(card("p"));
    fireEvent.click(card("p").querySelector('[aria-label="Bad Response"]')!);
    // The vote carries where the reply was shown: its prompt and conversation.
    expect(cast).toHaveBeenCalledWith(
      expect.objectContaining({ id: "p" }),
      "bad",
      { chatId: null, prompt: prompt.content },
    );
  });

  it("reveals the thinking persona's reasoning on request, and keeps it shown when drawn again", () => {
    const turn = [prompt, reply("t", "thinking", "Logic: a Answer: b")];
    const props = draw(turn);
    expect(
      card("t").querySelector(".reply-markdown")?.textContent?.trim(),
    ).toBe("b");
    expect(screen.queryByTestId("thinking-process")).toBeNull();
    fireEvent.click(
      screen.getByRole("button", { name: "Show Thinking Process" }),
    );
    expect(screen.getByTestId("thinking-process").textContent).toBe("a");
    expect(
      screen.getByRole("button", { name: "Hide Thinking Process" }),
    ).toBeTruthy();
    // The turn leaves the page (scrolled away) and is drawn again.
    const drawWith = redraw(props);
    drawWith([{ id: "u0", role: "user", content: "earlier" }]);
    expect(card("t")).toBeNull();
    drawWith(turn);
    expect(screen.getByTestId("thinking-process").textContent).toBe("a");
  });

  it("shows a fallback envelope's funny answer and renders hostile replies inert", () => {
    const envelope = JSON.stringify({
      isDevDebug: true,
      funnyFallback: "My circuits napped.",
      persona: "claude",
      errorMessage: "HTTP 500",
    });
    draw([
      prompt,
      reply("c", "claude", envelope),
      reply(
        "f",
        "flash",
        '<img src=x onerror="window.hit=1"><script>window.hit=2</script>',
      ),
    ]);
    expect(card("c").textContent).toContain("My circuits napped.");
    expect(card("c").textContent).not.toContain("isDevDebug");
    expect(card("f").querySelector("script")).toBeNull();
    expect(card("f").querySelector("img")?.getAttribute("onerror")).toBeNull();
  });

  it.each([
    [
      "both the provider and the stand-in failed",
      JSON.stringify({
        isDevDebug: true,
        persona: "claude",
        errorMessage:
          "claude Primary Error: Overloaded | Fallback Error: Gemini proxy error: 503",
        funnyFallback: "Claude is choosing words.",
      }),
      "Claude could not answer: Overloaded. The stand-in model failed too: Google servers are busy.",
    ],
    [
      "the send broke off",
      "Critical Link Failure: Persona session terminated unexpectedly. (Network down)",
      "Claude stopped unexpectedly: Network down.",
    ],
    [
      "the person stopped it",
      "Response cancelled.",
      "The reply was stopped before it arrived.",
    ],
  ])(
    "a failed reply (%s) shows why and a Retry without hovering",
    (_case, content, reason) => {
      const props = draw([prompt, reply("c", "claude", content)]);
      const notice = card("c").querySelector("[data-failure-notice]")!;
      expect(notice.textContent).toContain(reason);
      // One Retry per card: the hidden bar does not repeat it.
      const retry = screen.getAllByRole("button", { name: "Retry Response" });
      expect(retry).toHaveLength(1);
      fireEvent.click(retry[0]!);
      expect(props.onRetry).toHaveBeenCalledWith("c", "claude");
      fireEvent.pointerDown(card("c"));
      expect(
        screen.getAllByRole("button", { name: "Retry Response" }),
      ).toHaveLength(1);
    },
  );

  it("shows no failure for an answer, even one a stand-in gave", () => {
    const standIn = JSON.stringify({
      isDevDebug: true,
      persona: "claude",
      errorMessage: "Overloaded",
      funnyFallback: "A real answer from the stand-in.",
    });
    draw([prompt, reply("c", "claude", standIn), reply("f", "flash", "ok")]);
    expect(document.querySelector("[data-failure-notice]")).toBeNull();
  });

  it("shows the permission box with its way to the settings", () => {
    const props = draw([
      prompt,
      {
        ...reply("m", "flash", "error due to the lack of permission"),
        errorInfo: {
          type: "permission",
          message: "Permission Required",
          advice: "please enable Use Google Maps data to access the maps",
        },
      },
    ]);
    expect(card("m").textContent).toContain("Reload Required");
    expect(card("m").textContent).toContain(
      '"please enable Use Google Maps data to access the maps"',
    );
    fireEvent.click(
      screen.getByRole("button", { name: "Permission Required" }),
    );
    expect(props.onOpenSettings).toHaveBeenCalledWith("general");
  });

  it("collapses a 501-character prompt until expanded", () => {
    draw([{ id: "u", role: "user", content: "x".repeat(501) }]);
    fireEvent.click(screen.getByRole("button", { name: "Expand ▼" }));
    expect(screen.getByRole("button", { name: "Collapse ▲" })).toBeTruthy();
  });
});

describe("drawing cost", () => {
  it("redraws only the card whose record changed, and on hover, focus or typing nothing more", () => {
    // The vote seam is asked once per drawn card: it counts the draws.
    const drawn: string[] = [];
    const votes = {
      voteOf: (m: ShownMessage) => {
        drawn.push(m.id);
        return null;
      },
      cast: vi.fn(),
    };
    const turn = (n: number, status: string): ShownMessage[] => [
      { id: `u${n}`, role: "user", content: `question ${n}` },
      reply(`f${n}`, "flash", `answer ${n}`),
      reply(`p${n}`, "pro", status === "done" ? `more ${n}` : "", status),
    ];
    const first = [...turn(1, "done"), ...turn(2, "loading")];
    const props: ConversationMessagesProps = {
      messages: first,
      language: "en",
      administrator: false,
      typing: false,
      onRetry: vi.fn(),
      onOpenSettings: vi.fn(),
      seams: { votes },
    };
    const { rerender } = render(<ConversationMessages {...props} />);
    expect(drawn.sort()).toEqual(["f1", "f2", "p1", "p2"]);

    // A snapshot fills one reply; the store keeps the other records as they
    // were, and the workspace passes new handlers.
    drawn.length = 0;
    const filled = first.map((m) =>
      m.id === "p2" ? { ...m, status: "done", content: "filled" } : m,
    );
    rerender(
      <ConversationMessages {...props} messages={filled} onRetry={vi.fn()} />,
    );
    expect(drawn).toEqual(["p2"]);
    expect(card("p2").textContent).toContain("filled");

    drawn.length = 0;
    fireEvent.mouseEnter(card("f1"));
    expect(actionBar("f1")).not.toBeNull();
    fireEvent.mouseLeave(card("f1"));
    act(() => card("f2").focus());
    expect(drawn).toEqual(["f1", "f1", "f2"]);

    // A send starts: the retry buttons wait, no card is drawn again.
    drawn.length = 0;
    rerender(<ConversationMessages {...props} messages={filled} typing />);
    expect(drawn).toEqual([]);
    const retry = card("f2").querySelector(
      '[aria-label="Retry Response"]',
    ) as HTMLButtonElement;
    expect(retry.disabled).toBe(true);
  });
});

describe("copy and share", () => {
  it("copies the shown reply and confirms with its own notice", async () => {
    const writeText = vi.fn(async () => {});
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    draw([prompt, reply("f", "flash", "**fast**")]);
    fireEvent.pointerDown(card("f"));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Copy Response" }));
    });
    expect(writeText).toHaveBeenCalledWith("**fast**");
    expect(notices.list()).toEqual([
      expect.objectContaining({
        id: "copy-toast-f",
        text: "Copied to Clipboard!",
      }),
    ]);
  });

  it("reports a clipboard that is unavailable", async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: undefined });
    vi.spyOn(console, "error").mockImplementation(() => {});
    draw([prompt, reply("f", "flash", "fast")]);
    fireEvent.pointerDown(card("f"));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Copy Response" }));
    });
    expect(notices.list().map((n) => n.text)).toEqual([
      "Failed to copy response.",
    ]);
  });
});
