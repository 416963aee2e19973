import { renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { StateTrace } from "./globalErrors";
import { STATE_TRACE_LABEL, useStateTrace } from "./useStateTrace";

const idle: StateTrace = {
  activeChatId: null,
  chatsCount: 0,
  petsCount: 0,
  isGenerating: false,
  isTyping: false,
  selectedChatsCount: 0,
};

describe("useStateTrace", () => {
  it("logs the first state and each change, never a repeat", () => {
    const log = vi.fn();
    const { rerender } = renderHook(
      (trace: StateTrace) => useStateTrace(trace, log),
      { initialProps: idle },
    );
    rerender({ ...idle });
    rerender({ ...idle, activeChatId: "c1", isTyping: true });
    rerender({ ...idle, activeChatId: "c1", isTyping: true });
    rerender({ ...idle, activeChatId: "c1", petsCount: 2 });
    expect(log.mock.calls).toEqual([
      [STATE_TRACE_LABEL, idle],
      [STATE_TRACE_LABEL, { ...idle, activeChatId: "c1", isTyping: true }],
      [STATE_TRACE_LABEL, { ...idle, activeChatId: "c1", petsCount: 2 }],
    ]);
  });
});
