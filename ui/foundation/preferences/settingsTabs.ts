/** The settings panel's tabs, who sees them, and the Legal & Governance links. */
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

export const LEGAL_PAGES = [
  { id: "privacy", key: "legal_privacy", path: "/privacy-policy" },
  { id: "terms", key: "legal_terms", path: "/terms" },
  { id: "delete-account", key: "legal_delete", path: "/delete-account" },
  { id: "licenses", key: "legal_licenses", path: "/open-source-licenses" },
  { id: "apis", key: "legal_apis", path: "/third-party-apis" },
  { id: "rating", key: "legal_rating", path: "/content-rating" },
  { id: "credits", key: "legal_credits", path: "/credits" },
] as const;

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
