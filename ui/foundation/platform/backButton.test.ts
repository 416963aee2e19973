// One press of the mobile back button closes the first open thing in order.
import { describe, expect, test } from "vitest";
import { BACK_ORDER, BackButton, type BackStep } from "./backButton.ts";

/** A button with one handler per open step, recording which ran. */
function buttonWith(open: BackStep[]) {
  const button = new BackButton();
  const closed: BackStep[] = [];
  const still = new Set(open);
  // Registered in reverse so the order comes from the table, not from here.
  for (const step of [...BACK_ORDER].reverse()) {
    button.register(step, () => {
      if (!still.has(step)) return false;
      if (step !== "exit") still.delete(step);
      closed.push(step);
      return true;
    });
  }
  return { button, closed };
}

describe("BackButton", () => {
  test.each<[string, BackStep[], BackStep[]]>([
    [
      "settings open: the path is put right, then settings close, then exit",
      ["appPath", "workspaceView", "exit"],
      ["appPath", "workspaceView", "exit"],
    ],
    [
      "a dialog over the sidebar and the daily page",
      ["daily", "identityCard", "sidebar", "exit"],
      ["identityCard", "sidebar", "daily", "exit"],
    ],
    ["nothing open asks to exit", ["exit"], ["exit"]],
  ])("%s", (_label, open, expected) => {
    const { button, closed } = buttonWith(open);
    const pressed = expected.map(() => button.press());
    expect(pressed).toEqual(expected);
    expect(closed).toEqual(expected);
  });

  test("every owner of a step acts; a step with no work passes the press on", () => {
    const button = new BackButton();
    const ran: string[] = [];
    button.register("workspaceView", () => (ran.push("settings"), true));
    button.register("workspaceView", () => (ran.push("conversation"), false));
    button.register("exit", () => (ran.push("exit"), true));
    expect(button.press()).toBe("workspaceView");
    expect(ran).toEqual(["settings", "conversation"]);
  });

  test("a removed handler no longer answers; with none the press does nothing", () => {
    const button = new BackButton();
    let presses = 0;
    const remove = button.register("exit", () => (presses++, true));
    remove();
    expect(button.press()).toBeUndefined();
    expect(presses).toBe(0);
  });
});
