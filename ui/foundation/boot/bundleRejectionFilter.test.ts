import { describe, expect, it, vi } from "vitest";
import {
  installBundleRejectionFilter,
  isSocketNoise,
} from "./bundleRejectionFilter";

describe("isSocketNoise", () => {
  it.each([
    ["string naming any socket failure", "WebSocket is closed", true],
    ["Error naming a socket", new Error("WebSocket connection failed"), true],
    ["dev server message", new Error("[vite] server connection lost"), true],
    ["dev server message, other case", { message: "[Vite] reloading" }, true],
    ["string carrying only the dev server tag", "[vite] lost", false],
    [
      "real failure that merely contains the name",
      new Error("invite failed"),
      false,
    ],
    ["socket word in another case", "websocket closed", false],
    ["unrelated Error", new Error("quota exceeded"), false],
    ["object whose message is not text", { message: 7 }, false],
    ["null", null, false],
  ])("%s → %s", (_label, reason, expected) => {
    expect(isSocketNoise(reason)).toBe(expected);
  });
});

describe("installBundleRejectionFilter", () => {
  function dispatchRejection(reason: unknown) {
    const target = new EventTarget();
    const later = vi.fn();
    const remove = installBundleRejectionFilter(target as never);
    target.addEventListener("unhandledrejection", later);
    const event = new Event("unhandledrejection", { cancelable: true });
    Object.defineProperty(event, "reason", { value: reason });
    target.dispatchEvent(event);
    return { event, later, remove, target };
  }

  it("stops socket noise before later listeners and cancels its report", () => {
    const { event, later } = dispatchRejection(new Error("WebSocket closed"));
    expect(later).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(true);
  });

  it("lets real failures through, and removing it lets noise through too", () => {
    const { later, remove, target } = dispatchRejection(new Error("boom"));
    expect(later).toHaveBeenCalledTimes(1);
    remove();
    const event = new Event("unhandledrejection", { cancelable: true });
    Object.defineProperty(event, "reason", { value: "WebSocket closed" });
    target.dispatchEvent(event);
    expect(later).toHaveBeenCalledTimes(2);
  });
});
