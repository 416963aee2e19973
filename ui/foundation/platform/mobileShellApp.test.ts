// The shell's application plugin: found only on the native shell, its back
// button heard until stopped, even when the shell registers late.
import { describe, expect, test } from "vitest";
import {
  mobileShellApp,
  onShellAppState,
  onShellBackButton,
} from "./mobileShellApp.ts";

function shellWith(native: boolean) {
  const handlers: Array<(state?: { isActive: boolean }) => void> = [];
  const events: string[] = [];
  let removed = 0;
  let exits = 0;
  let finishRegistration: () => void = () => {};
  const registered = new Promise<void>((r) => (finishRegistration = r));
  const App = {
    addListener: async (
      event: string,
      handler: (state?: { isActive: boolean }) => void,
    ) => {
      await registered;
      events.push(event);
      handlers.push(handler);
      return { remove: () => void removed++ };
    },
    exitApp: () => void exits++,
  };
  const win = {
    Capacitor: {
      isNativePlatform: () => native,
      getPlatform: () => "android",
      Plugins: { App },
    },
  };
  return {
    win,
    handlers,
    events,
    finishRegistration,
    removed: () => removed,
    exits: () => exits,
  };
}

describe("mobileShellApp", () => {
  test.each([
    ["a plain browser", {}],
    ["the shell library on the web", shellWith(false).win],
  ])("is absent in %s", (_label, win) => {
    expect(mobileShellApp(win)).toBeUndefined();
  });

  test("hears the back button until stopped and ends the application", async () => {
    const shell = shellWith(true);
    const app = mobileShellApp(shell.win)!;
    let presses = 0;
    const stop = onShellBackButton(app, () => presses++);
    shell.finishRegistration();
    await new Promise((r) => setTimeout(r, 0));
    shell.handlers.forEach((h) => h());
    expect(presses).toBe(1);
    stop();
    expect(shell.removed()).toBe(1);
    void app.exitApp();
    expect(shell.exits()).toBe(1);
  });

  test("stopping before the shell finished registering still removes the listener", async () => {
    const shell = shellWith(true);
    const stop = onShellBackButton(mobileShellApp(shell.win)!, () => {});
    stop();
    shell.finishRegistration();
    await new Promise((r) => setTimeout(r, 0));
    expect(shell.removed()).toBe(1);
  });

  test("hears the app leave for the background and come back", async () => {
    const shell = shellWith(true);
    const seen: boolean[] = [];
    const stop = onShellAppState(mobileShellApp(shell.win)!, (active) =>
      seen.push(active),
    );
    shell.finishRegistration();
    await new Promise((r) => setTimeout(r, 0));
    expect(shell.events).toEqual(["appStateChange"]);
    shell.handlers[0]!({ isActive: false });
    shell.handlers[0]!({ isActive: true });
    expect(seen).toEqual([false, true]);
    stop();
    expect(shell.removed()).toBe(1);
  });
});
