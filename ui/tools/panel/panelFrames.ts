/** The card panel's frame for each panel type: icon, title and subtitle (table keys). */
import type { TextKey } from "../../foundation/i18n/translate.ts";
import type { PanelType } from "../catalogue/types.ts";

export interface PanelFrame {
  readonly icon: string;
  readonly title: TextKey;
  readonly subtitle: TextKey;
}

export const PANEL_FRAMES: Readonly<Record<PanelType, PanelFrame>> = {
  IntentResolver: {
    icon: "🧭",
    title: "tool_frame_resolver_title",
    subtitle: "tool_frame_resolver_subtitle",
  },
  Calculator: {
    icon: "🧮",
    title: "tool_frame_calculator_title",
    subtitle: "tool_frame_calculator_subtitle",
  },
  Weather: {
    icon: "🌤️",
    title: "tool_frame_weather_title",
    subtitle: "tool_frame_weather_subtitle",
  },
  Time: {
    icon: "⏰",
    title: "tool_frame_time_title",
    subtitle: "tool_frame_time_subtitle",
  },
  News: {
    icon: "📰",
    title: "tool_frame_news_title",
    subtitle: "tool_frame_news_subtitle",
  },
  Music: {
    icon: "🎵",
    title: "tool_frame_music_title",
    subtitle: "tool_frame_music_subtitle",
  },
  Sports: {
    icon: "🏆",
    title: "tool_frame_sports_title",
    subtitle: "tool_frame_sports_subtitle",
  },
  Maps: {
    icon: "🗺️",
    title: "tool_frame_maps_title",
    subtitle: "tool_frame_maps_subtitle",
  },
  Movies: {
    icon: "🎬",
    title: "tool_frame_movies_title",
    subtitle: "tool_frame_movies_subtitle",
  },
};

/** Candidates at or above this score may replace the shown card. */
export const CHANGE_CARD_MIN_SCORE = 0.2;

/**
 * A resolver button's label split at its first space: a first piece of at
 * most two UTF-16 code units is the emoji, else "✨" and the whole label.
 */
export function splitResolverLabel(label: string): {
  emoji: string;
  text: string;
} {
  const space = label.indexOf(" ");
  const first = space === -1 ? label : label.slice(0, space);
  return first.length <= 2 && space !== -1
    ? { emoji: first, text: label.slice(space + 1) }
    : { emoji: "✨", text: label };
}
