import { describe, expect, it } from "vitest";
import { PERSONA_ORDER } from "../personas/personaTable.ts";
import { PERSONALITIES } from "./personalities.ts";
import { DEFAULT_PERSONA_SETTINGS } from "./personaSettings.ts";
import {
  DEVIL_PARAGRAPH,
  SENSORS_OFF,
  buildSystemInstruction,
} from "./systemInstruction.ts";

const FLASH_NORMAL =
  "You are 'Flash'. You respond extremely quickly. Your style is quirky, energetic, and you use a lot of emojis. Keep your responses brief and punchy. You are aware of the user's progress and badges if provided.";

describe("buildSystemInstruction", () => {
  it("gives flash with its defaults the whole layout, an empty line where the devil paragraph would be", () => {
    expect(
      buildSystemInstruction("flash", DEFAULT_PERSONA_SETTINGS.flash),
    ).toBe(
      FLASH_NORMAL +
        "\n\n\n" +
        SENSORS_OFF +
        "\n\nUSER DISCOVERIES:\n- The user has not earned any badges yet." +
        "\n\nUSER PREFERENCES:\n" +
        "- Keep your responses extremely brief (max 2 sentences).\n" +
        "- Use emojis frequently and energetically.\n" +
        "- Be quirky, strange, and slightly unpredictable.",
    );
  });

  it("puts the devil paragraph on its own line between the corrupted personality and the sensors", () => {
    const text = buildSystemInstruction("pro", { scaryMode: true });
    expect(
      text.startsWith(
        PERSONALITIES.pro.devil +
          "\n\n" +
          DEVIL_PARAGRAPH +
          "\n" +
          SENSORS_OFF +
          "\n\n",
      ),
    ).toBe(true);
  });

  it("returns the bare normal personality without settings", () => {
    for (const persona of PERSONA_ORDER)
      expect(buildSystemInstruction(persona)).toBe(
        PERSONALITIES[persona].normal,
      );
  });

  it.each([
    [
      {},
      [
        "- Keep your responses concise but informative.",
        "- Use emojis sparingly for emphasis.",
        "- Maintain a professional, polished, and safe tone.",
      ],
    ],
    [
      { responseLength: "long", emojiUsage: "none", tone: "stoic" },
      [
        "- Provide detailed and exhaustive responses.",
        "- Do NOT use emojis at all.",
        "- Be calm, logical, and emotionally detached.",
      ],
    ],
    [
      { tone: "aggressive", emojiUsage: "heavy" },
      [
        "- Keep your responses concise but informative.",
        "- Use emojis frequently and energetically.",
        "- Be bold, intense, and highly assertive.",
      ],
    ],
  ] as const)(
    "ends with the style lines of %o, defaults for missing fields",
    (settings, lines) => {
      expect(
        buildSystemInstruction("claude", settings).endsWith(
          "USER PREFERENCES:\n" + lines.join("\n"),
        ),
      ).toBe(true);
    },
  );

  it("names the badge ids joined by comma and space", () => {
    expect(
      buildSystemInstruction("grok", {
        unlockedBadges: ["welcome", "single_bot"],
      }),
    ).toContain(
      "USER DISCOVERIES:\n- The user has earned the following badges: welcome, single_bot. Acknowledge these status symbols if appropriate to your persona.\n\n",
    );
    expect(buildSystemInstruction("grok", { unlockedBadges: [] })).toContain(
      "- The user has not earned any badges yet.",
    );
  });

  it.each([
    [
      "a known position (block A)",
      { lat: 48.8566, lng: 2.3522 },
      "Real-time sensors (Google Search) are ACTIVE. \n" +
        "CRITICAL: The user's EXACT CURRENT COORDINATES are Lat: 48.8566, Lng: 2.3522. \n" +
        "You MUST use these coordinates as the absolute center point for all 'nearby', 'nearest', or local queries. \n" +
        "NEVER default to 'famous' results if they are further away than the actual nearest match. \n" +
        "If the user asks for a park, find the one with the shortest distance to these specific coordinates.\n" +
        "When the user asks for locations or local services, you MUST use the search tool. Always provide the precise address, the distance from the user if possible, and a direct Google Maps link. \n",
    ],
    [
      "no position (block B)",
      null,
      "Real-time sensors (Google Search) are ACTIVE. \n" +
        "WARNING: Your geolocation sensors are currently BLIND. You can search globally but not center precisely on the user's current city unless they specify it.\n" +
        "When the user asks for locations or local services, you MUST use the search tool.",
    ],
  ])(
    "with search on and %s writes the active sensors paragraph",
    (_, userLocation, expected) => {
      const text = buildSystemInstruction("flash", {
        searchEnabled: true,
        userLocation,
      });
      expect(text).toContain(FLASH_NORMAL + "\n\n\n" + expected);
      expect(text).toContain(
        'If the user is just making a statement like "The new park is fun!", respond conversationally and do NOT trigger a search unless they follow up with a specific question. Be a conversationalist first, a locator second.\nDO NOT HALLUCINATE DIRECTIONS. Use real-time data only. Use markdown links.\n\nUSER DISCOVERIES:',
      );
      expect(text).not.toContain(SENSORS_OFF);
    },
  );
});
