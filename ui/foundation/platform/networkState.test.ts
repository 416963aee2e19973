import { describe, expect, it, vi } from "vitest";
import { createNetworkState } from "./networkState";

describe("createNetworkState", () => {
  it.each([
    ["online browser", { onLine: true }, true],
    ["offline browser", { onLine: false }, false],
    ["browser that does not say", {}, true],
    ["no navigator", undefined, true],
  ])("starts from the %s", (_label, nav, expected) => {
    expect(createNetworkState(new EventTarget() as never, nav).online()).toBe(
      expected,
    );
  });

  it("follows the events and tells listeners only about changes", () => {
    const target = new EventTarget();
    const state = createNetworkState(target as never, { onLine: true });
    const listener = vi.fn();
    state.subscribe(listener);
    target.dispatchEvent(new Event("offline"));
    target.dispatchEvent(new Event("offline"));
    expect(state.online()).toBe(false);
    target.dispatchEvent(new Event("online"));
    expect(state.online()).toBe(true);
    expect(listener).toHaveBeenCalledTimes(2);
    state.dispose();
    target.dispatchEvent(new Event("offline"));
    expect(state.online()).toBe(true);
  });
});
