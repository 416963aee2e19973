import { afterEach, describe, expect, it, vi } from "vitest";
import type { AuthUser } from "./authStatus";
import { chooseScreen, startLoadingTimers, type ScreenInputs } from "./screen";

const member: AuthUser = { uid: "u1", isAnonymous: false, email: "a@b.test" };
const guest: AuthUser = { uid: "g1", isAnonymous: true, email: null };
const base: ScreenInputs = {
  path: "/app",
  authLoading: false,
  loadBypassed: false,
  user: null,
};

describe("chooseScreen", () => {
  it.each<[string, Partial<ScreenInputs>, unknown]>([
    [
      "profile for a member",
      { path: "/u/ada%20l", user: member },
      { kind: "profile", handle: "ada l", appLink: "/app" },
    ],
    [
      "profile for a guest",
      { path: "/u/ada", user: guest },
      { kind: "profile", handle: "ada", appLink: "/home-guest" },
    ],
    [
      "profile while loading",
      { path: "/u/ada", authLoading: true },
      { kind: "profile", handle: "ada", appLink: "/home-guest" },
    ],
    [
      "profile with broken encoding",
      { path: "/u/%E0%A4%A" },
      { kind: "profile", handle: "", appLink: "/home-guest" },
    ],
    [
      "shared chat",
      { path: "/shared/abc123", authLoading: true },
      { kind: "shared", shareId: "abc123" },
    ],
    ["loading", { authLoading: true }, { kind: "loading" }],
    [
      "loading bypassed",
      { authLoading: true, loadBypassed: true },
      { kind: "signIn" },
    ],
    ["signed out", {}, { kind: "signIn" }],
    ["guest", { user: guest }, { kind: "workspace" }],
    ["member on /auth", { path: "/auth", user: member }, { kind: "workspace" }],
  ])("%s", (_label, inputs, expected) => {
    expect(chooseScreen({ ...base, ...inputs })).toEqual(expected);
  });
});

describe("loading timers", () => {
  afterEach(() => vi.useRealTimers());

  it("offers the bypass at 5 s and forces entry at 10 s", () => {
    vi.useFakeTimers();
    const events: string[] = [];
    startLoadingTimers({
      offerBypass: () => events.push("offer"),
      forceEntry: () => events.push("force"),
    });
    vi.advanceTimersByTime(4_999);
    expect(events).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(events).toEqual(["offer"]);
    vi.advanceTimersByTime(5_000);
    expect(events).toEqual(["offer", "force"]);
  });

  it("does nothing once cancelled", () => {
    vi.useFakeTimers();
    const events: string[] = [];
    const cancel = startLoadingTimers({
      offerBypass: () => events.push("offer"),
      forceEntry: () => events.push("force"),
    });
    vi.advanceTimersByTime(2_000);
    cancel();
    vi.advanceTimersByTime(20_000);
    expect(events).toEqual([]);
  });
});
