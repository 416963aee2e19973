import { translator, type TextKey } from "../../foundation/i18n/translate.ts";
import type { ThemeChoice } from "../../foundation/storage/localKeys.ts";
import { Choice, Group } from "./parts.tsx";
import type { SettingsProps } from "./props.ts";

const THEMES: readonly [ThemeChoice, TextKey, TextKey, string][] = [
  ["light", "theme_light", "theme_light_desc", "☀️"],
  ["dark", "theme_dark", "theme_dark_desc", "🌙"],
  ["system", "theme_system", "theme_system_desc", "🖥️"],
];

export function AppearanceTab(props: SettingsProps) {
  const t = translator(props.language);
  return (
    <>
      <p className="text-sm text-slate-500 dark:text-slate-400">
        {t("devil_mode_setting")}: {t("devil_mode_setting_desc")}
      </p>
      <Group title={t("visual_theme")}>
        <div className="grid gap-3 sm:grid-cols-3">
          {THEMES.map(([id, title, detail, icon]) => (
            <Choice
              key={id}
              icon={icon}
              selected={props.theme === id}
              onSelect={() => props.setTheme(id)}
              title={t(title)}
              detail={t(detail)}
            />
          ))}
        </div>
      </Group>
    </>
  );
}
