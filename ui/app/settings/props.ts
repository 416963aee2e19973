import type { ReactNode } from "react";
import type { ToggleState } from "../../foundation/preferences/appearance.ts";
import type { SettingsTab } from "../../foundation/preferences/settingsTabs.ts";
import type {
  AutoDiagSeconds,
  DeviceType,
  ThemeChoice,
} from "../../foundation/storage/localKeys.ts";

export interface SettingsProps {
  language: string;
  administrator: boolean;
  releaseName: string;
  initialTab: SettingsTab;
  theme: ThemeChoice;
  setTheme: (theme: ThemeChoice) => void;
  device: DeviceType;
  setDevice: (device: DeviceType) => void;
  toggles: ToggleState;
  setToggle: (id: keyof ToggleState, on: boolean) => void;
  /** The device flag that lets location prompts reach the personas. */
  useGoogleMaps: boolean;
  setUseGoogleMaps: (on: boolean) => void;
  autoDiag: AutoDiagSeconds;
  setAutoDiag: (seconds: AutoDiagSeconds) => void;
  customApiUrl: string;
  setCustomApiUrl: (url: string) => void;
  installedHabitats: readonly string[];
  /** A language habitat finished installing: switch to it and store the list. */
  onLanguageInstalled: (language: string, installed: string[]) => void;
  onClose: () => void;
  /** Records a hidden discovery (the badges feature supplies it). */
  onDiscovery?: (id: string) => void;
  /** The release name at the panel's foot was clicked. */
  onReleaseClick?: () => void;
  /**
   * Content that other features put into their tabs (help, personas,
   * badges, maintenance, feedback, and additions to general). A tab
   * without content shows its frame only.
   */
  tabContent?: Partial<Record<SettingsTab, ReactNode>>;
}
