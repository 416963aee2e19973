/** Theme, device type and the visual toggles, and the classes they put on the workspace. */
import type { TextKey } from "../i18n/translate.ts";
import {
  LOCAL_KEYS,
  type DeviceType,
  type LocalKey,
  type ThemeChoice,
} from "../storage/localKeys.ts";

export const DARK_QUERY = "(prefers-color-scheme: dark)";

export function isDark(
  choice: ThemeChoice,
  systemPrefersDark: boolean,
): boolean {
  return choice === "dark" || (choice === "system" && systemPrefersDark);
}

export interface MediaQuerySource {
  matchMedia?(
    query: string,
  ): Pick<
    MediaQueryList,
    "matches" | "addEventListener" | "removeEventListener"
  >;
}

/** Reads the system preference and calls back on every change; returns the unsubscribe. */
export function followSystemDark(
  source: MediaQuerySource,
  onChange: (dark: boolean) => void,
): () => void {
  const list = source.matchMedia?.(DARK_QUERY);
  if (!list) return () => {};
  const listener = (event: MediaQueryListEvent) => onChange(event.matches);
  list.addEventListener("change", listener);
  return () => list.removeEventListener("change", listener);
}

export function systemPrefersDark(source: MediaQuerySource): boolean {
  return source.matchMedia?.(DARK_QUERY).matches ?? false;
}

export interface VisualToggle {
  readonly id: "neural" | "biometric" | "ghost";
  readonly key: LocalKey<boolean>;
  readonly className: string;
  readonly labelKey: TextKey;
  readonly descKey: TextKey;
  readonly logOn: string;
  readonly logOff: string;
}

export const VISUAL_TOGGLES: readonly VisualToggle[] = [
  {
    id: "neural",
    key: LOCAL_KEYS.neuralFeedback,
    className: "neural-active",
    labelKey: "neural_jitter",
    descKey: "neural_jitter_desc",
    logOn: "NEURAL_JIT: ACTIVE",
    logOff: "NEURAL_JIT: IDLE",
  },
  {
    id: "biometric",
    key: LOCAL_KEYS.biometricUi,
    className: "biometric-active",
    labelKey: "breathing_ui",
    descKey: "breathing_ui_desc",
    logOn: "BREATH_UI: PULSING",
    logOff: "BREATH_UI: STATIC",
  },
  {
    id: "ghost",
    key: LOCAL_KEYS.ghostMode,
    className: "ghost-active",
    labelKey: "high_contrast",
    descKey: "high_contrast_desc",
    logOn: "VOID_FOCUS: ENGAGED",
    logOff: "VOID_FOCUS: RELEASED",
  },
];

export type ToggleState = Readonly<Record<VisualToggle["id"], boolean>>;

/** Classes of the workspace root. */
export function workspaceClasses(
  device: DeviceType,
  wide: boolean,
  toggles: ToggleState,
): string[] {
  return [
    `device-mode-${device}`,
    ...(device === "tablet" && wide ? ["tablet-grid"] : []),
    ...VISUAL_TOGGLES.filter((t) => toggles[t.id]).map((t) => t.className),
  ];
}
