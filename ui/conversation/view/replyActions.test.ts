import { describe, expect, it, vi } from "vitest";
import {
  CLIPBOARD_UNAVAILABLE,
  writeClipboardText,
} from "../../foundation/platform/clipboard.ts";
import { shareReply } from "./replyActions.ts";

const TEXT =
  'Hey! Check out what Claude told me 🤣🤣🤣\n\n"hi"\n\n— The Glimmet Den 🪲';

describe("clipboard operation", () => {
  it("goes through the desktop bridge when there is one, else the browser", async () => {
    const invoke = vi.fn(async () => null);
    const writeText = vi.fn(async () => {});
    await writeClipboardText("a", {
      bridge: { invoke },
      clipboard: { writeText },
    });
    expect(invoke).toHaveBeenCalledWith("clipboard_write_text", { text: "a" });
    expect(writeText).not.toHaveBeenCalled();
    await writeClipboardText("b", { clipboard: { writeText } });
    expect(writeText).toHaveBeenCalledWith("b");
    await expect(writeClipboardText("c", {})).rejects.toThrow(
      CLIPBOARD_UNAVAILABLE,
    );
  });
});

describe("share", () => {
  const cancelled = Object.assign(new Error("Share canceled"), {
    name: "AbortError",
  });

  it("prefers the shell's share sheet, then the system share, then the clipboard", async () => {
    const sheet = { share: vi.fn(async () => ({})) };
    const systemShare = vi.fn(async () => {});
    const copy = vi.fn(async () => {});
    const notify = vi.fn(() => "");

    await shareReply("Claude", "hi", { sheet, systemShare, copy }, notify);
    expect(sheet.share).toHaveBeenCalledWith({
      title: "Response from Claude",
      text: TEXT,
      dialogTitle: "Share Claude's response",
    });
    await shareReply("Claude", "hi", { systemShare, copy }, notify);
    expect(systemShare).toHaveBeenCalledWith({
      title: "Response from Claude",
      text: TEXT,
    });
    expect(copy).not.toHaveBeenCalled();
    await shareReply("Claude", "hi", { copy }, notify);
    expect(copy).toHaveBeenCalledWith(TEXT);
    expect(notify).toHaveBeenCalledTimes(1);
    expect(notify).toHaveBeenCalledWith(
      expect.objectContaining({
        kind: "success",
        text: "Share text copied! 📋",
      }),
    );
  });

  it("stays silent when the user cancels and reports other failures", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const notify = vi.fn(() => "");
    const copy = async () => {};
    await shareReply(
      "Grok",
      "x",
      { systemShare: () => Promise.reject(cancelled), copy },
      notify,
    );
    expect(notify).not.toHaveBeenCalled();
    await shareReply(
      "Grok",
      "x",
      { systemShare: () => Promise.reject(new Error("denied")), copy },
      notify,
    );
    expect(notify).toHaveBeenCalledWith(
      expect.objectContaining({
        kind: "error",
        text: "Couldn't open the share menu.",
      }),
    );
  });
});
