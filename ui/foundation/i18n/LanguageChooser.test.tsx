import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { systemLog } from "../diagnostics/systemLog";
import { Toasts } from "../notices/Toasts";
import { notices } from "../notices/notices";
import { LanguageChooser } from "./LanguageChooser";
import { loadAllLanguagesFirst } from "./testing/allLanguages.ts";

loadAllLanguagesFirst();

function setup(options: {
  language?: string;
  installed?: string[];
  navigator?: { language?: string };
}) {
  const installs: [string, string[]][] = [];
  render(
    <>
      <LanguageChooser
        language={options.language ?? "en"}
        installed={options.installed ?? ["en"]}
        onInstalled={(code, list) => installs.push([code, list])}
        navigator={options.navigator ?? {}}
      />
      <Toasts />
    </>,
  );
  // The chooser writes to the page's system log.
  const logs = () =>
    systemLog()
      .get()
      .entries.map((entry) => entry.msg);
  return { installs, logs };
}

const toast = (id: string) =>
  document.querySelector(`[data-notice-id="${id}"]`)?.textContent;

beforeEach(() => {
  vi.useFakeTimers();
  systemLog().clear();
});
afterEach(() => {
  cleanup();
  notices.list().forEach((n) => notices.dismiss(n.id));
  vi.useRealTimers();
});

describe("LanguageChooser", () => {
  it("installs a new habitat with progress, then switches and announces it", () => {
    const { installs, logs } = setup({});
    fireEvent.click(screen.getByRole("button", { name: /French/ }));
    const bar = screen.getByRole("progressbar");
    expect(bar.getAttribute("aria-valuenow")).toBe("0");
    screen.getByText(/Downloading habitat\.\.\./);
    act(() => vi.advanceTimersByTime(150));
    expect(Number(bar.getAttribute("aria-valuenow"))).toBeGreaterThanOrEqual(5);
    expect(installs).toEqual([]);
    act(() => vi.advanceTimersByTime(150 * 20 + 600));
    expect(installs).toEqual([["fr", ["en", "fr"]]]);
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(toast("habitat-installed")).toBe(
      "🌍 Habitat linguistique French installé !",
    );
    expect(logs()).toEqual([
      "SYSTEM: Terrarium Language Habitat installed/switched to [FR]",
    ]);
  });

  it("only reports the habitat that is already current", () => {
    const { installs } = setup({ language: "ja", installed: ["en", "ja"] });
    fireEvent.click(screen.getByRole("button", { name: /Japanese/ }));
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(toast("habitat-toast")).toBe("Japanese habitat is already active!");
    act(() => vi.advanceTimersByTime(5_000));
    expect(installs).toEqual([]);
  });

  it("runs the installation again for an installed habitat that is not current", () => {
    const { installs } = setup({ language: "en", installed: ["en", "de"] });
    fireEvent.click(screen.getByRole("button", { name: /German/ }));
    screen.getByRole("progressbar");
    act(() => vi.advanceTimersByTime(150 * 20 + 600));
    expect(installs).toEqual([["de", ["en", "de"]]]);
  });

  it.each([
    [
      "en-GB",
      "Device language (English) is already active in Glimmet Den!",
      [],
    ],
    [
      "es-MX",
      "Device language detected: 🇪🇸 Spanish. Installing Habitat...",
      [["es", ["en", "es"]]],
    ],
    [
      "xx",
      "Device language detected, but English remain default ecosystem.",
      [],
    ],
  ])("detecting %s says %j", (language, text, expected) => {
    const { installs } = setup({ navigator: { language } });
    fireEvent.click(
      screen.getByRole("button", { name: "Detect Device Language" }),
    );
    expect(toast("device-lang-toast")).toBe(`🌎${text}`);
    act(() => vi.advanceTimersByTime(150 * 20 + 600));
    expect(installs).toEqual(expected);
  });

  it("filters the catalogue and shows the current habitat's coverage", () => {
    setup({ language: "hi" });
    expect(
      screen.getByRole("region", { name: "वर्तमान हैबिटैट" }).textContent,
    ).toContain("Hindi");
    screen.getByRole("img", { name: "4 / 5" });
    fireEvent.change(screen.getByRole("searchbox"), {
      target: { value: "KOR" },
    });
    const list = screen.getByRole("region", { name: "उपलब्ध हैबिटैट" });
    expect(
      [...list.querySelectorAll("li button[aria-pressed]")].map((b) =>
        b.getAttribute("lang"),
      ),
    ).toEqual(["ko"]);
  });
});
