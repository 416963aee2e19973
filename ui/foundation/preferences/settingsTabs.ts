/** The settings panel's tabs, who sees them, and the Legal & Governance links. */
import type { TextKey } from "../i18n/translate.ts";
import type { PlatformKind } from "../platform/platform.ts";

export const SETTINGS_TABS = [
  "general",
  "help",
  "personas",
  "appearance",
  "badges",
  "device",
  "maintenance",
  "terrarium",
  "terms",
  "feedback",
] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export interface TabFrame {
  /** The full label, used as the tab's name and the panel's title. */
  readonly labelKey: TextKey;
  /** The label of the narrow horizontal strip. */
  readonly shortKey: TextKey;
  readonly icon: string;
}

export const TAB_FRAMES: Readonly<Record<SettingsTab, TabFrame>> = {
  general: { labelKey: "settings_user_node", shortKey: "nav_user", icon: "🪪" },
  help: {
    labelKey: "settings_help_center",
    shortKey: "nav_help_short",
    icon: "🧭",
  },
  personas: {
    labelKey: "settings_persona_node",
    shortKey: "nav_ai_short",
    icon: "🧠",
  },
  appearance: {
    labelKey: "settings_visual_style",
    shortKey: "nav_style_short",
    icon: "🎨",
  },
  badges: {
    labelKey: "settings_badge_bounty",
    shortKey: "nav_bounty_short",
    icon: "🏅",
  },
  device: {
    labelKey: "settings_device_control",
    shortKey: "nav_hardware_short",
    icon: "📱",
  },
  maintenance: {
    labelKey: "settings_system_lab",
    shortKey: "nav_tools_short",
    icon: "🧪",
  },
  terrarium: {
    labelKey: "settings_lang_protocol",
    shortKey: "lang_protocol",
    icon: "🌍",
  },
  terms: {
    labelKey: "settings_legal",
    shortKey: "nav_terms_short",
    icon: "⚖️",
  },
  feedback: {
    labelKey: "settings_feedback",
    shortKey: "nav_feedback_short",
    icon: "🐞",
  },
};

export function visibleTabs(
  platform: PlatformKind,
  administrator: boolean,
): SettingsTab[] {
  return SETTINGS_TABS.filter(
    (tab) =>
      (tab !== "terrarium" || administrator) &&
      (tab !== "feedback" || platform !== "desktop"),
  );
}

/** The tab actually shown: a non-administrator on "terrarium" is moved to "general". */
export function effectiveTab(
  requested: SettingsTab,
  administrator: boolean,
): SettingsTab {
  return requested === "terrarium" && !administrator ? "general" : requested;
}

/**
 * The tab an arrow, Home or End key moves to within `tabs`, or undefined for
 * other keys. Both arrow pairs work, as the strip is vertical on wide
 * screens and horizontal on narrow ones; movement wraps around.
 */
export function tabAfterKey(
  key: string,
  tabs: readonly SettingsTab[],
  current: SettingsTab,
): SettingsTab | undefined {
  if (tabs.length === 0) return undefined;
  const at = tabs.indexOf(current);
  const last = tabs.length - 1;
  switch (key) {
    case "ArrowDown":
    case "ArrowRight":
      return tabs[at === -1 || at === last ? 0 : at + 1];
    case "ArrowUp":
    case "ArrowLeft":
      return tabs[at <= 0 ? last : at - 1];
    case "Home":
      return tabs[0];
    case "End":
      return tabs[last];
    default:
      return undefined;
  }
}

export interface LegalPage {
  readonly id: string;
  readonly labelKey: TextKey;
  /** The description's table entry where one exists; else the English text is shown. */
  readonly descKey?: TextKey;
  readonly description: string;
  readonly path: string;
}

export const LEGAL_PAGES: readonly LegalPage[] = [
  {
    id: "privacy",
    labelKey: "legal_privacy",
    description: "How Glimmet Den handles your data",
    path: "/privacy-policy",
  },
  {
    id: "terms",
    labelKey: "legal_terms",
    descKey: "legal_terms_intro",
    description: "Rules and conditions for using Glimmet Den",
    path: "/terms",
  },
  {
    id: "delete-account",
    labelKey: "legal_delete_account",
    description: "Permanently remove your Glimmet Den account",
    path: "/delete-account",
  },
  {
    id: "licenses",
    labelKey: "legal_licenses",
    descKey: "legal_open_source_intro",
    description: "Licenses for open-source software used by Glimmet Den",
    path: "/open-source-licenses",
  },
  {
    id: "apis",
    labelKey: "legal_apis",
    descKey: "legal_apis_intro",
    description: "External services and APIs used by Glimmet Den",
    path: "/third-party-apis",
  },
  {
    id: "rating",
    labelKey: "legal_rating",
    descKey: "legal_rating_desc",
    description: "Information about Glimmet Den content and suitability",
    path: "/content-rating",
  },
  {
    id: "credits",
    labelKey: "legal_credits",
    descKey: "legal_credits_sub",
    description: "People, tools, and technologies behind Glimmet Den",
    path: "/credits",
  },
];

/** Whether the Device Control tab offers "Connect Prod"/"Clear Override" instead of auto-detect/reset. */
export function offersProductionButtons(
  platform: PlatformKind,
  pageOrigin: string,
): boolean {
  return (
    platform === "mobile" ||
    pageOrigin.includes("localhost") ||
    pageOrigin.startsWith("capacitor:") ||
    pageOrigin.startsWith("file:")
  );
}

export function isApiDiscoveryWord(text: string): boolean {
  const trimmed = text.trim();
  return trimmed === "Glimmetden" || trimmed === "glimmetden";
}
