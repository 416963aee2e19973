import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
  within,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SettingsTab } from "../foundation/preferences/settingsTabs";
import SettingsPanel, { type SettingsProps } from "./SettingsPanel";
import { loadAllLanguagesFirst } from "../foundation/i18n/testing/allLanguages.ts";

loadAllLanguagesFirst();

function props(overrides: Partial<SettingsProps> = {}): SettingsProps {
  return {
    language: "en",
    administrator: false,
    releaseName: "Vey'Wisp(Drift'Wisp) 1.1.6",
    initialTab: "general",
    theme: "system",
    setTheme: () => {},
    device: "laptop",
    setDevice: () => {},
    toggles: { neural: false, biometric: false, ghost: false },
    setToggle: () => {},
    autoDiag: 0,
    setAutoDiag: () => {},
    useGoogleMaps: false,
    setUseGoogleMaps: () => {},
    customApiUrl: "",
    setCustomApiUrl: () => {},
    installedHabitats: ["en"],
    onLanguageInstalled: () => {},
    onClose: () => {},
    ...overrides,
  };
}

const selected = () =>
  screen.getAllByRole("tab").find((tab) => tab.ariaSelected === "true");

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("settings tabs", () => {
  it("moves between tabs with the arrow, Home and End keys", () => {
    render(<SettingsPanel {...props({ administrator: true })} />);
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((tab) => tab.getAttribute("aria-label"))).toEqual([
      "User Node & Identity",
      "Help & Guide Center",
      "AI Persona Node",
      "Visual Theme",
      "Badge Bounty",
      "Device Control",
      "System & Lab Diagnostics",
      "Terrarium Language Protocol",
      "Legal & Governance",
      "Feedback & Bug Reports",
    ]);
    // Only the selected tab is in the page's tab order.
    expect(tabs.map((tab) => tab.tabIndex)).toEqual([
      0,
      ...tabs.slice(1).map(() => -1),
    ]);

    tabs[0]!.focus();
    const steps: [string, string][] = [
      ["ArrowDown", "Help & Guide Center"],
      ["ArrowRight", "AI Persona Node"],
      ["ArrowUp", "Help & Guide Center"],
      ["ArrowLeft", "User Node & Identity"],
      ["ArrowUp", "Feedback & Bug Reports"],
      ["ArrowDown", "User Node & Identity"],
      ["End", "Feedback & Bug Reports"],
      ["Home", "User Node & Identity"],
    ];
    for (const [key, name] of steps) {
      fireEvent.keyDown(document.activeElement!, { key });
      const tab = screen.getByRole("tab", { name });
      expect(document.activeElement).toBe(tab);
      expect(selected()).toBe(tab);
      expect(tab.tabIndex).toBe(0);
      const panel = screen.getByRole("tabpanel");
      expect(panel.getAttribute("aria-labelledby")).toBe(tab.id);
      expect(
        within(panel).getByRole("heading", { level: 3 }).textContent,
      ).toContain(name);
    }
  });

  it("ignores other keys", () => {
    render(<SettingsPanel {...props()} />);
    const first = screen.getByRole("tab", { name: "User Node & Identity" });
    fireEvent.keyDown(first, { key: "a" });
    expect(selected()).toBe(first);
  });

  it.each<[SettingsTab, boolean, string]>([
    ["terrarium", false, "User Node & Identity"],
    ["terrarium", true, "Terrarium Language Protocol"],
    ["maintenance", false, "System & Lab Diagnostics"],
  ])(
    "opened on %s (administrator %s) shows %s",
    (initialTab, administrator, title) => {
      render(<SettingsPanel {...props({ initialTab, administrator })} />);
      expect(
        within(screen.getByRole("tabpanel")).getByRole("heading", { level: 3 })
          .textContent,
      ).toContain(title);
      expect(
        screen.queryByRole("tab", { name: "Terrarium Language Protocol" }) !==
          null,
      ).toBe(administrator);
    },
  );

  it("frames a tab whose owner supplies nothing, and shows supplied content", () => {
    render(
      <SettingsPanel
        {...props({
          initialTab: "badges",
          tabContent: { help: <p>Node Operations & Knowledge Base</p> },
        })}
      />,
    );
    const panel = screen.getByRole("tabpanel");
    expect(panel.getAttribute("data-settings-tab")).toBe("badges");
    expect(panel.children).toHaveLength(1); // the title only
    fireEvent.click(screen.getByRole("tab", { name: "Help & Guide Center" }));
    within(screen.getByRole("tabpanel")).getByText(
      "Node Operations & Knowledge Base",
    );
  });

  it("shows the tab labels in the chosen language", () => {
    render(<SettingsPanel {...props({ language: "de" })} />);
    screen.getByRole("dialog", { name: "Einstellungen" });
    screen.getByRole("tab", { name: "Gerätesteuerung" });
    screen.getByRole("button", { name: "Zurück" });
  });

  it("links every legal page to the public web site in a new tab", () => {
    render(<SettingsPanel {...props({ initialTab: "terms" })} />);
    const links = within(screen.getByRole("tabpanel")).getAllByRole("link");
    expect(
      links.map((link) => [
        new URL(link.getAttribute("href")!).pathname,
        link.getAttribute("target"),
        link.getAttribute("rel"),
      ]),
    ).toEqual(
      [
        "/privacy-policy",
        "/terms",
        "/delete-account",
        "/open-source-licenses",
        "/third-party-apis",
        "/content-rating",
        "/credits",
      ].map((path) => [path, "_blank", "noopener noreferrer"]),
    );
    screen.getByText("How Glimmet Den handles your data");
  });

  it("awards the release-name click when a handler is given", () => {
    const onReleaseClick = vi.fn();
    render(<SettingsPanel {...props({ onReleaseClick })} />);
    fireEvent.click(
      screen.getByRole("button", {
        name: "Release Name: Vey'Wisp(Drift'Wisp) 1.1.6",
      }),
    );
    expect(onReleaseClick).toHaveBeenCalledTimes(1);
    act(() => {});
  });
});

describe("API address override", () => {
  it("takes a typed address only once it is safe and confirmed", () => {
    const setCustomApiUrl = vi.fn();
    render(
      <SettingsPanel {...props({ initialTab: "device", setCustomApiUrl })} />,
    );
    const field = screen.getByLabelText("Backend Endpoint URL");
    fireEvent.change(field, { target: { value: "http://collector.example" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(screen.getByRole("alert").textContent).toMatch(/https:\/\//);
    expect(setCustomApiUrl).not.toHaveBeenCalled();

    fireEvent.change(field, { target: { value: "https://api.example.test" } });
    fireEvent.click(screen.getByRole("button", { name: "Apply address" }));
    const confirm = screen.getByRole("alertdialog", {
      name: "Confirm the API address",
    });
    expect(confirm.textContent).toContain("https://api.example.test");
    expect(setCustomApiUrl).not.toHaveBeenCalled();
    fireEvent.click(
      within(confirm).getByRole("button", { name: "Use this address" }),
    );
    expect(setCustomApiUrl).toHaveBeenCalledWith("https://api.example.test");
  });
});
