import { describe, expect, it, vi } from "vitest";
import {
  appPaths,
  detectPlatform,
  initialShowRedirectButton,
  releaseName,
  requestDesktopVersion,
  type PlatformWindow,
} from "./platform";

const desktop = {
  invoke: async () => "2.0.1",
  apiOrigin: "http://localhost:3000",
};
const shell = (native: boolean) => ({
  isNativePlatform: () => native,
  getPlatform: () => "android",
});

describe("detectPlatform", () => {
  it.each<[string, PlatformWindow | undefined, string]>([
    ["no window", undefined, "browser"],
    ["plain browser", {}, "browser"],
    ["desktop bridge", { glimmetDesktop: desktop }, "desktop"],
    [
      "bridge without invoke",
      { glimmetDesktop: { apiOrigin: "x" } },
      "browser",
    ],
    ["native mobile shell", { Capacitor: shell(true) }, "mobile"],
    ["shell library on the web", { Capacitor: shell(false) }, "browser"],
    [
      "shell that throws",
      {
        Capacitor: {
          isNativePlatform: () => {
            throw new Error("x");
          },
          getPlatform: () => "",
        },
      },
      "browser",
    ],
    [
      "desktop wins over a shell",
      { glimmetDesktop: desktop, Capacitor: shell(true) },
      "desktop",
    ],
  ])("%s → %s", (_label, win, kind) => {
    expect(detectPlatform(win)).toBe(kind);
  });
});

describe("initialShowRedirectButton", () => {
  const self = {};
  it.each<[string, PlatformWindow, boolean]>([
    [
      "top-level desktop browser",
      {
        top: self,
        self,
        navigator: { userAgent: "Mozilla/5.0 (X11; Linux x86_64)" },
      },
      false,
    ],
    [
      "framed",
      { top: {}, self, navigator: { userAgent: "Mozilla/5.0 (X11)" } },
      true,
    ],
    [
      "android",
      {
        top: self,
        self,
        navigator: { userAgent: "Mozilla/5.0 (Linux; ANDROID 14)" },
      },
      true,
    ],
    [
      "opera mini",
      { top: self, self, navigator: { userAgent: "Opera Mini/8" } },
      true,
    ],
  ])("%s → %s", (_label, win, expected) => {
    expect(initialShowRedirectButton(win)).toBe(expected);
  });
});

describe("release names and paths", () => {
  it.each([
    ["desktop", null, "Vey'Wisp(Pane'Wisp)"],
    ["desktop", "2.0.1", "Vey'Wisp(Pane'Wisp) 2.0.1"],
    ["mobile", null, "Vey'Wisp(Satchel'Wisp) 1.1.6"],
    ["browser", null, "Vey'Wisp(Drift'Wisp) 1.1.6"],
  ] as const)("%s %s", (kind, version, name) => {
    expect(releaseName(kind, version)).toBe(name);
  });

  it.each([
    ["desktop", "/app.html", "/app.html"],
    ["mobile", "/app.html", "/app.html"],
    ["browser", "/app", "/auth"],
  ] as const)("%s paths", (kind, app, signIn) => {
    expect(appPaths(kind)).toEqual({ app, signIn });
  });
});

describe("requestDesktopVersion", () => {
  it.each<[string, () => Promise<unknown>, string | undefined]>([
    ["text answer", async () => "2.0.1", "2.0.1"],
    ["object answer", async () => ({ version: "3.1.0" }), "3.1.0"],
    ["empty answer", async () => "", undefined],
    [
      "refusal",
      async () => Promise.reject(new Error("desktop-bridge/forbidden")),
      undefined,
    ],
  ])("%s", async (_label, invoke, expected) => {
    const log = vi.fn();
    await expect(requestDesktopVersion({ invoke }, log)).resolves.toBe(
      expected,
    );
    expect(log).toHaveBeenCalledTimes(expected === undefined ? 1 : 0);
  });
});
