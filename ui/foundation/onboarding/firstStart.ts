/**
 * Which first-start dialog the workspace shows: the hardware chooser when no
 * device type was stored at start, else the onboarding slides until seen.
 * Both wait for a guest or a member who has passed the age gate.
 */
import type { TextKey } from "../i18n/translate.ts";
import type { DeviceType } from "../storage/localKeys.ts";

export interface FirstStartState {
  /** A device type was stored when the application started. */
  readonly deviceStoredAtStart: boolean;
  /** The hardware chooser was answered during this run. */
  readonly deviceChosen: boolean;
  readonly onboardingSeen: boolean;
  /** A guest, or a member who has passed the age gate. */
  readonly eligible: boolean;
}

export type FirstStartDialog = "device" | "onboarding" | null;

export function firstStartDialog(state: FirstStartState): FirstStartDialog {
  if (!state.eligible) return null;
  if (!state.deviceStoredAtStart && !state.deviceChosen) return "device";
  return state.onboardingSeen ? null : "onboarding";
}

export interface DeviceChoice {
  readonly type: DeviceType;
  readonly labelKey: TextKey;
  readonly detail: string;
  readonly icon: string;
}

export const DEVICE_CHOICES: readonly DeviceChoice[] = [
  {
    type: "mobile",
    labelKey: "device_mobile_mode",
    detail: "Compact UI",
    icon: "📱",
  },
  {
    type: "tablet",
    labelKey: "device_tablet_mode",
    detail: "Touch Optimized",
    icon: "📟",
  },
  {
    type: "laptop",
    labelKey: "device_laptop_mode",
    detail: "Performance UI",
    icon: "💻",
  },
];

export interface OnboardingSlide {
  readonly title: string;
  readonly text: string;
  readonly icon: string;
}

export const ONBOARDING_SLIDES: readonly OnboardingSlide[] = [
  {
    title: "Welcome to Glimmet Den",
    text: "Step into your digital companion terrarium! Cybernetic virtual glimmets roam your desktop space. Customize their behaviors and expand your workspace protocols.",
    icon: "🪲",
  },
  {
    title: "Companion Touch",
    text: "Interact with your glimmets! Tap them to wake them from high-efficiency naps. Drag and throw them to hear their custom synthesized chat thoughts.",
    icon: "✨",
  },
];
