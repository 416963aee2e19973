// Logic Core's "glitch" summon: outside devil mode the whole window glitches
// with the calm texts for as long as the summon plays; in devil mode the
// summon keeps its icon animation and the game's own glitch is the flash.
import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
  within,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { en } from "../foundation/i18n/tables/en.ts";
import { SummonAnimationSettings } from "../conversation/personas/SummonAnimationSettings.tsx";
import { SUMMON_GLITCH_TEXT_KEYS } from "../conversation/personas/summonGlitch.ts";
import { useAnimationPreferences } from "../conversation/personas/useAnimationPreferences.ts";
import { Workspace } from "./Workspace.tsx";

const CALM = SUMMON_GLITCH_TEXT_KEYS.map((key) => en[key]);

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
  // Nothing is sent here; the cloud is never reached.
  vi.stubGlobal("fetch", () => new Promise<Response>(() => {}));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** The Visual Theme tab's summon choices beside the workspace, as in the app. */
function Settings() {
  const [preferences, choose] = useAnimationPreferences();
  return (
    <SummonAnimationSettings
      language="en"
      preferences={preferences}
      onChoose={choose}
    />
  );
}

function workspace(devilMode: boolean, preference: string) {
  render(<Settings />);
  fireEvent.click(
    within(screen.getByRole("group", { name: "Logic Core Persona" })).getByRole(
      "button",
      { name: preference },
    ),
  );
  render(
    <Workspace
      user={{ uid: "u1", isAnonymous: false, email: "u1@example.test" }}
      language="en"
      administrator={false}
      dark={false}
      activeTab="home"
      setActiveTab={() => {}}
      openSettings={() => {}}
      useGoogleMaps
      devilMode={devilMode}
    />,
  );
}

const flash = () => document.querySelector("[data-glitch]");
const summonThinking = () =>
  fireEvent.click(screen.getByText("Thinking", { selector: "button *" }));

describe("Logic Core's glitch summon", () => {
  test.each([
    ["Nano Glitch", false, true],
    ["System Logic", false, false],
    ["Nano Glitch", true, false],
  ])(
    "preference %s, devil mode %s: the window glitches: %s",
    (preference, devilMode, glitches) => {
      workspace(devilMode, preference);
      expect(flash()).toBeNull();
      summonThinking();
      if (!glitches) {
        expect(flash()).toBeNull();
        return;
      }
      const texts = [...flash()!.querySelectorAll("span")].map(
        (span) => span.textContent,
      );
      expect(texts.length).toBeGreaterThan(0);
      expect(texts.every((text) => CALM.includes(text!))).toBe(true);
      expect(flash()!.getAttribute("aria-hidden")).toBe("true");
      // It lasts as long as the summon: two seconds.
      act(() => void vi.advanceTimersByTime(1_999));
      expect(flash()).not.toBeNull();
      act(() => void vi.advanceTimersByTime(1));
      expect(flash()).toBeNull();
    },
  );
});
