/**
 * On the mobile shell, the home-screen widget shows the companions: every
 * change of the list is copied into the shell's preference store and the
 * widget is asked to refresh. Builds without the shell have neither plugin.
 */
import { isMobileShell } from "../foundation/platform/platform.ts";
import type { PetRecord } from "./petRecord.ts";

interface PreferencesPlugin {
  get(option: { key: string }): Promise<{ value: string | null }>;
  set(option: { key: string; value: string }): Promise<void>;
}
interface WidgetPlugin {
  refresh(): Promise<void>;
}
type ShellWindow = {
  readonly Capacitor?: {
    readonly Plugins?: Record<string, unknown>;
    isNativePlatform?: () => boolean;
    getPlatform?: () => string;
  };
};

/** The widget keeps at most this many visit days. */
export const VISIT_DAYS_KEPT = 30;

export interface WidgetShell {
  readonly preferences: PreferencesPlugin;
  readonly widget: WidgetPlugin | undefined;
}

export function widgetShell(
  win: ShellWindow = globalThis as ShellWindow,
): WidgetShell | undefined {
  // Only the shell's own platform writes: a page that merely carries the
  // plugins (a web build of the shell) leaves the widget alone.
  if (!isMobileShell(win)) return undefined;
  const plugins = win.Capacitor?.Plugins;
  const preferences = plugins?.["Preferences"] as
    Partial<PreferencesPlugin> | undefined;
  if (
    typeof preferences?.set !== "function" ||
    typeof preferences.get !== "function"
  )
    return undefined;
  const widget = plugins?.["GlimmetWidget"] as
    Partial<WidgetPlugin> | undefined;
  return {
    preferences: preferences as PreferencesPlugin,
    widget:
      typeof widget?.refresh === "function"
        ? (widget as WidgetPlugin)
        : undefined,
  };
}

export function widgetEntries(pets: readonly PetRecord[]) {
  return pets.map((pet) => ({
    id: pet.id,
    name: pet.name || "Companion",
    type: pet.type || "bug",
    loveLevel: pet.loveLevel,
  }));
}

export async function mirrorToWidget(
  shell: WidgetShell,
  owner: string | null,
  pets: readonly PetRecord[],
): Promise<void> {
  try {
    const { preferences } = shell;
    await preferences.set({
      key: "glimmetden_active_owner",
      value: owner ?? "",
    });
    await preferences.set({ key: "glimmetden_pets_owner", value: owner ?? "" });
    await preferences.set({
      key: "glimmetden_pets",
      value: JSON.stringify(widgetEntries(pets)),
    });
    await shell.widget?.refresh();
  } catch (error) {
    console.error("Failed to sync pets to widget:", error);
  }
}

/** The device's local calendar date as "YYYY-MM-DD". */
export function localDay(at: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
}

/** The stored visit days with `day` added (once), the last 30 kept. */
export function withVisit(stored: string | null, day: string): string[] {
  let days: string[] = [];
  try {
    const parsed: unknown = JSON.parse(stored ?? "[]");
    if (Array.isArray(parsed))
      days = parsed.filter((d): d is string => typeof d === "string");
  } catch {
    // An unreadable list starts again from today.
  }
  if (!days.includes(day)) days.push(day);
  return days.slice(-VISIT_DAYS_KEPT);
}

/**
 * Adds today to the widget's visit days when it is not there yet, then asks
 * the widget to refresh. Called whenever a user becomes signed in.
 */
export async function recordVisit(shell: WidgetShell, at: Date): Promise<void> {
  try {
    const { value } = await shell.preferences.get({ key: "glimmetden_visits" });
    const day = localDay(at);
    const days = withVisit(value, day);
    if (value !== null && JSON.stringify(days) === value) return;
    await shell.preferences.set({
      key: "glimmetden_visits",
      value: JSON.stringify(days),
    });
    await shell.widget?.refresh();
  } catch (error) {
    console.error("Failed to record the visit for the widget:", error);
  }
}
