// The home-screen widget's copy of the companions and the visit days, against
// a fake shell bridge object.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { PetRecord } from "./petRecord.ts";
import { fakeShellWindow } from "./testing/fakeShell.ts";
import {
  localDay,
  mirrorToWidget,
  recordVisit,
  widgetShell,
  withVisit,
} from "./widgetMirror.ts";

afterEach(() => vi.restoreAllMocks());

describe("widgetShell", () => {
  test.each<[string, object]>([
    ["a plain browser", {}],
    ["the shell library on the web", fakeShellWindow({ native: false }).win],
    [
      "a shell without the preference store",
      { Capacitor: { isNativePlatform: () => true, getPlatform: () => "a" } },
    ],
  ])("is absent in %s", (_label, win) => {
    expect(widgetShell(win)).toBeUndefined();
  });

  test("finds the store and the widget on the native shell", () => {
    const shell = widgetShell(fakeShellWindow().win);
    expect(shell?.preferences).toBeDefined();
    expect(shell?.widget).toBeDefined();
  });
});

describe("mirrorToWidget", () => {
  const pet = (fields: Partial<PetRecord>) =>
    ({ id: "p", name: "", type: "", loveLevel: 0, ...fields }) as PetRecord;

  test("writes the owner twice and the list with defaults, then refreshes", async () => {
    const { win, prefs, calls } = fakeShellWindow();
    await mirrorToWidget(widgetShell(win)!, "u1", [
      pet({ id: "a", name: "Zip", type: "cat", loveLevel: 40 }),
      pet({ id: "b" }),
    ]);
    expect(prefs.get("glimmetden_active_owner")).toBe("u1");
    expect(prefs.get("glimmetden_pets_owner")).toBe("u1");
    expect(JSON.parse(prefs.get("glimmetden_pets")!)).toEqual([
      { id: "a", name: "Zip", type: "cat", loveLevel: 40 },
      { id: "b", name: "Companion", type: "bug", loveLevel: 0 },
    ]);
    expect(calls.at(-1)).toBe("refresh");
  });

  test("a signed-out owner is empty; a failing store is logged", async () => {
    const { win, prefs } = fakeShellWindow();
    await mirrorToWidget(widgetShell(win)!, null, []);
    expect(prefs.get("glimmetden_active_owner")).toBe("");
    expect(prefs.get("glimmetden_pets")).toBe("[]");

    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    win.Capacitor.Plugins.Preferences.set = async () => {
      throw new Error("disk full");
    };
    await mirrorToWidget(widgetShell(win)!, "u1", []);
    expect(error).toHaveBeenCalledWith(
      "Failed to sync pets to widget:",
      expect.any(Error),
    );
  });
});

describe("visit days", () => {
  test("the local calendar date, not the UTC one", () => {
    expect(localDay(new Date(2026, 0, 5, 23, 59))).toBe("2026-01-05");
  });

  const days = (n: number) =>
    Array.from({ length: n }, (_, i) => localDay(new Date(2026, 0, 1 + i)));

  test.each<[string, string | null, string, string[]]>([
    ["first visit", null, "2026-03-01", ["2026-03-01"]],
    ["today already there", '["2026-03-01"]', "2026-03-01", ["2026-03-01"]],
    ["unreadable list", "{oops", "2026-03-01", ["2026-03-01"]],
    [
      "only the last 30 are kept",
      JSON.stringify(days(30)),
      "2026-03-01",
      [...days(30).slice(1), "2026-03-01"],
    ],
  ])("%s", (_label, stored, today, expected) => {
    expect(withVisit(stored, today)).toEqual(expected);
  });

  test("recordVisit adds today once and refreshes only on a change", async () => {
    const { win, prefs, calls } = fakeShellWindow();
    const shell = widgetShell(win)!;
    const at = new Date(2026, 2, 20, 9);
    await recordVisit(shell, at);
    await recordVisit(shell, at);
    expect(JSON.parse(prefs.get("glimmetden_visits")!)).toEqual(["2026-03-20"]);
    expect(calls).toEqual(["set glimmetden_visits", "refresh"]);
  });
});
