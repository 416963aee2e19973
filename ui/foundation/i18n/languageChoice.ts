/** What choosing a habitat, or detecting the device language, leads to. */
import {
  deviceLanguage,
  isInstalled,
  matchDeviceLanguage,
  type Habitat,
  type NavigatorLanguages,
} from "./habitats.ts";

export type ChoiceOutcome =
  | { readonly kind: "alreadyActive"; readonly habitat: Habitat }
  | { readonly kind: "install"; readonly habitat: Habitat };

export type DetectOutcome = ChoiceOutcome | { readonly kind: "noMatch" };

/** The current, installed habitat is only reported; any other is (re)installed. */
export function chooseHabitat(
  habitat: Habitat,
  current: string,
  installed: readonly string[],
): ChoiceOutcome {
  return habitat.languageCode === current &&
    isInstalled(habitat, installed, current)
    ? { kind: "alreadyActive", habitat }
    : { kind: "install", habitat };
}

export function detectHabitat(
  nav: NavigatorLanguages | undefined,
  current: string,
): DetectOutcome {
  const habitat = matchDeviceLanguage(deviceLanguage(nav));
  if (!habitat) return { kind: "noMatch" };
  return habitat.languageCode === current
    ? { kind: "alreadyActive", habitat }
    : { kind: "install", habitat };
}

/** The stored list after installing `code`: kept in order, no duplicates. */
export function withInstalled(
  installed: readonly string[],
  code: string,
): string[] {
  return installed.includes(code) ? [...installed] : [...installed, code];
}

export const DETECT_TOAST_ID = "device-lang-toast";
export const DETECT_TOAST_ICON = "🌎";

export function detectToastText(outcome: DetectOutcome): string {
  switch (outcome.kind) {
    case "noMatch":
      return "Device language detected, but English remain default ecosystem.";
    case "alreadyActive":
      return `Device language (${outcome.habitat.displayName}) is already active in Glimmet Den!`;
    case "install":
      return `Device language detected: ${outcome.habitat.flag} ${outcome.habitat.displayName}. Installing Habitat...`;
  }
}

export function installLogLine(code: string): string {
  return `SYSTEM: Terrarium Language Habitat installed/switched to [${code.toUpperCase()}]`;
}
