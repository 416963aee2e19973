import { describe, expect, it } from "vitest";
import {
  DEFAULT_PERSONA_SETTINGS,
  applyDeliveredSettings,
  shownValue,
  turnSettings,
  withBadges,
  withField,
} from "./personaSettings.ts";
import { buildSystemInstruction } from "./systemInstruction.ts";

describe("persona settings", () => {
  it("gives a turn the persona's record, else its default, plus the turn's flags", () => {
    const map = { grok: { responseLength: "long" as const } };
    expect(
      turnSettings(map, "grok", { scaryMode: true, requestId: "GD-1000" }),
    ).toEqual({
      responseLength: "long",
      scaryMode: true,
      requestId: "GD-1000",
    });
    expect(
      turnSettings({}, "flash", { scaryMode: false, requestId: "GD-2000" }),
    ).toEqual({
      responseLength: "short",
      emojiUsage: "heavy",
      tone: "quirky",
      scaryMode: false,
      requestId: "GD-2000",
    });
  });

  it("gives a record without tone the professional tone line", () => {
    const text = buildSystemInstruction(
      "flash",
      turnSettings({ flash: { responseLength: "short" } }, "flash", {
        scaryMode: false,
        requestId: "GD-1",
      }),
    );
    expect(
      text.endsWith("\n- Maintain a professional, polished, and safe tone."),
    ).toBe(true);
  });

  it("edits one field, starting from medium/some/professional for a persona without a record", () => {
    const edited = withField({}, "llama", "tone", "stoic");
    expect(edited.llama).toEqual({
      responseLength: "medium",
      emojiUsage: "some",
      tone: "stoic",
    });
    const again = withField(
      DEFAULT_PERSONA_SETTINGS,
      "flash",
      "emojiUsage",
      "none",
    );
    expect(again.flash).toEqual({
      responseLength: "short",
      emojiUsage: "none",
      tone: "quirky",
    });
    expect(shownValue({}, "pro", "responseLength")).toBe("medium");
    expect(shownValue(DEFAULT_PERSONA_SETTINGS, "pro", "responseLength")).toBe(
      "long",
    );
  });

  it("overlays the delivered map on the defaults, each stored record replacing its default whole", () => {
    const delivered = {
      claude: { tone: "quirky" },
      grok: { responseLength: "loud", emojiUsage: "none" },
      unknown: { tone: "stoic" },
    };
    const map = applyDeliveredSettings({}, delivered, false);
    expect(map.claude).toEqual({ tone: "quirky" });
    // An unacceptable value is dropped and falls back to the field default.
    expect(map.grok).toEqual({ emojiUsage: "none" });
    expect(map.flash).toEqual(DEFAULT_PERSONA_SETTINGS.flash);
    expect(Object.keys(map)).not.toContain("unknown");
  });

  it("keeps an unsaved local edit over a delivery", () => {
    const local = withField(DEFAULT_PERSONA_SETTINGS, "pro", "tone", "stoic");
    expect(
      applyDeliveredSettings(local, { pro: { tone: "quirky" } }, true),
    ).toBe(local);
    expect(applyDeliveredSettings(local, undefined, false)).toBe(local);
  });

  it("copies the badge list into every record", () => {
    const map = withBadges(DEFAULT_PERSONA_SETTINGS, ["welcome", "single_bot"]);
    for (const record of Object.values(map))
      expect(record.unlockedBadges).toEqual(["welcome", "single_bot"]);
    expect(map.thinking?.tone).toBe("stoic");
  });
});
