import { describe, expect, it } from "vitest";
import {
  installGlobalErrorReporting,
  stateTraceChanged,
  type StateTrace,
} from "./globalErrors";

describe("installGlobalErrorReporting", () => {
  it("logs rejections and exceptions until removed", () => {
    const logged: [string, unknown][] = [];
    const remove = installGlobalErrorReporting(window, (label, detail) =>
      logged.push([label, detail]),
    );
    const reason = new Error("lost");
    const rejection = new Event("unhandledrejection");
    Object.defineProperty(rejection, "reason", { value: reason });
    window.dispatchEvent(rejection);
    const thrown = new TypeError("x is undefined");
    window.dispatchEvent(
      new ErrorEvent("error", { error: thrown, message: thrown.message }),
    );
    window.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    remove();
    window.dispatchEvent(new ErrorEvent("error", { message: "after" }));
    expect(logged).toEqual([
      ["[DANGER] [Uncaught Promise Rejection]:", reason],
      ["[DANGER] [Synchronous Exception]:", thrown],
      ["[DANGER] [Synchronous Exception]:", "Script error."],
    ]);
  });
});

describe("stateTraceChanged", () => {
  const trace: StateTrace = {
    activeChatId: null,
    chatsCount: 0,
    petsCount: 0,
    isGenerating: false,
    isTyping: false,
    selectedChatsCount: 0,
  };
  it.each<[StateTrace | undefined, Partial<StateTrace>, boolean]>([
    [undefined, {}, true],
    [trace, {}, false],
    [trace, { chatsCount: 1 }, true],
    [trace, { activeChatId: "c1" }, true],
    [trace, { isTyping: true }, true],
  ])("%#", (previous, change, expected) => {
    expect(stateTraceChanged(previous, { ...trace, ...change })).toBe(expected);
  });
});
