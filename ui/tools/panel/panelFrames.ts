/** The card panel's frame for each panel type: icon, title and subtitle. */
import type { PanelType } from "../catalogue/types.ts";

export interface PanelFrame {
  readonly icon: string;
  readonly title: string;
  readonly subtitle: string;
}

export const PANEL_FRAMES: Readonly<Record<PanelType, PanelFrame>> = {
  IntentResolver: {
    icon: "🧭",
    title: "Intent Resolver",
    subtitle: "Smart Card Arbitration",
  },
  Calculator: {
    icon: "🧮",
    title: "Glimmet Math Solver",
    subtitle: "Algebra Core Engine",
  },
  Weather: {
    icon: "🌤️",
    title: "Dynamic Radar Feed",
    subtitle: "Atmospheric Forecast",
  },
  Time: {
    icon: "⏰",
    title: "World Chronometer",
    subtitle: "Real-time Timezone Matrix",
  },
  News: {
    icon: "📰",
    title: "Universal Dispatch",
    subtitle: "Wire Agency Headlines",
  },
  Music: {
    icon: "🎵",
    title: "Sonic Transceiver",
    subtitle: "Embedded Sound Node",
  },
  Sports: {
    icon: "🏆",
    title: "Match Tracker Unit",
    subtitle: "Swarm Arena Dashboard",
  },
  Maps: {
    icon: "🗺️",
    title: "GeoLocation Uplink",
    subtitle: "Navigation Gateway",
  },
  Movies: {
    icon: "🎬",
    title: "Swarm Cineplex",
    subtitle: "Screening Manifest",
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
