import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Composer, type ComposerProps } from "./Composer.tsx";

afterEach(cleanup);

const flags = {
  typing: false,
  autoTyping: false,
  chaos: false,
  temporary: false,
};

function composer(overrides: Partial<ComposerProps> = {}) {
  const props: ComposerProps = {
    language: "en",
    flags,
    text: "hello",
    onTextChange: vi.fn(),
    onSend: vi.fn(),
    onStop: vi.fn(),
    singleMode: false,
    selectedPersona: "flash",
    onToggleSingle: vi.fn(),
    onPickPersona: vi.fn(),
    quickReplies: [],
    onQuickReply: vi.fn(),
    attachment: null,
    onRemoveAttachment: vi.fn(),
    ...overrides,
  };
  render(<Composer {...props} />);
  return {
    props,
    input: screen.getByLabelText("Message") as HTMLTextAreaElement,
  };
}

describe("composer keyboard", () => {
  it("sends on Enter, and not on Shift+Enter, other keys or while an IME composes", () => {
    const { props, input } = composer();
    expect(input.tagName).toBe("TEXTAREA");
    fireEvent.keyDown(input, { key: "a" });
    fireEvent.keyDown(input, { key: "Enter", isComposing: true });
    // Shift+Enter is left to the field: a new line.
    expect(fireEvent.keyDown(input, { key: "Enter", shiftKey: true })).toBe(
      true,
    );
    expect(props.onSend).not.toHaveBeenCalled();
    expect(fireEvent.keyDown(input, { key: "Enter" })).toBe(false);
    expect(props.onSend).toHaveBeenCalledTimes(1);
    expect(props.onSend).toHaveBeenCalledWith();
  });

  it("a press on Send leaves the focus in the field", () => {
    const { props, input } = composer();
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(props.onSend).toHaveBeenCalledTimes(1);
    expect(document.activeElement).toBe(input);
  });

  it("passes typed text on", () => {
    const { props, input } = composer({ text: "" });
    fireEvent.change(input, { target: { value: "hi there" } });
    expect(props.onTextChange).toHaveBeenCalledWith("hi there");
  });

  it("turns the send button into a stop button while a send runs, the field still open", () => {
    const { props, input } = composer({ flags: { ...flags, typing: true } });
    expect(input.disabled).toBe(false);
    fireEvent.keyDown(input, { key: "Enter" });
    expect(props.onSend).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("button", { name: "Send" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    expect(props.onStop).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["blank text", { text: "   " }, true],
    [
      "blank text with an attachment",
      { text: "", attachment: { type: "image" } },
      false,
    ],
    [
      "an attachment still processing",
      { attachment: { type: "audio", processing: true } },
      true,
    ],
    ["some text", {}, false],
  ] as const)(
    "send button with %s disabled: %s",
    (_name, overrides, disabled) => {
      composer(overrides as Partial<ComposerProps>);
      expect(
        (screen.getByRole("button", { name: "Send" }) as HTMLButtonElement)
          .disabled,
      ).toBe(disabled);
    },
  );

  it.each([
    [{}, "Talk to the bug...", null],
    [{ temporary: true }, "Whisper to the Detective...", "Detective Active"],
    [{ chaos: true }, "Embark on chaos...", "Chaos Active"],
    [
      { chaos: true, temporary: true },
      "Embark on chaos...",
      "Detective Active",
    ],
    [{ autoTyping: true, chaos: true }, "AI is writing...", "Chaos Active"],
  ])("placeholder and pill for %j", (mode, placeholder, pill) => {
    const { input } = composer({ flags: { ...flags, ...mode } });
    expect(input.placeholder).toBe(placeholder);
    if (pill) expect(screen.getByText(pill)).toBeTruthy();
    else expect(screen.queryByText(/Active$/)).toBeNull();
  });

  it.each([
    [{ online: false }, /^Offline: keep typing/],
    [{ queued: ["next one"] }, /^1 prompt waits/],
    [{ queued: ["a", "b"] }, /^2 prompts wait/],
  ] as const)("states why a send waits: %j", (overrides, text) => {
    const { input } = composer(overrides);
    const status = screen.getByRole("status");
    expect(status.textContent).toMatch(text);
    expect(input.getAttribute("aria-describedby")).toBe(status.id);
  });

  it("keeps files back while prompts wait: the next turn would take them", () => {
    composer({ queued: ["next one"] });
    expect(
      (screen.getByRole("button", { name: "Attach" }) as HTMLButtonElement)
        .disabled,
    ).toBe(true);
  });

  it("sends a quick reply's text and shows the persona row in single mode", () => {
    const { props } = composer({
      quickReplies: ["Who is that guy?"],
      singleMode: true,
      selectedPersona: "claude",
    });
    fireEvent.click(screen.getByRole("button", { name: "Who is that guy?" }));
    expect(props.onQuickReply).toHaveBeenCalledWith("Who is that guy?");
    expect(
      screen
        .getByRole("button", { name: "Claude" })
        .getAttribute("aria-pressed"),
    ).toBe("true");
  });
});
