/**
 * On the mobile shell, the home-screen widget shows the companions: every
 * change of the list is copied into the shell's preference store and the
 * widget is asked to refresh. Builds without the shell have neither plugin.
 */
import type { PetRecord } from "./petRecord.ts";

interface PreferencesPlugin {
  set(option: { key: string; value: string }): Promise<void>;
}
interface WidgetPlugin {
  refresh(): Promise<void>;
}
type ShellWindow = {
  readonly Capacitor?: { readonly Plugins?: Record<string, unknown> };
};

export interface WidgetShell {
  readonly preferences: PreferencesPlugin;
  readonly widget: WidgetPlugin | undefined;
}

export function widgetShell(
  win: ShellWindow = globalThis as ShellWindow,
): WidgetShell | undefined {
  const plugins = win.Capacitor?.Plugins;
  const preferences = plugins?.["Preferences"] as
    Partial<PreferencesPlugin> | undefined;
  if (typeof preferences?.set !== "function") return undefined;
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
