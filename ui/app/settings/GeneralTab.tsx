import { translator } from "../../foundation/i18n/translate.ts";
import { VISUAL_TOGGLES } from "../../foundation/preferences/appearance.ts";
import { AUTO_DIAG_SECONDS } from "../../foundation/storage/localKeys.ts";
import { Group } from "./parts.tsx";
import type { SettingsProps } from "./props.ts";

export function GeneralTab(props: SettingsProps) {
  const t = translator(props.language);
  return (
    <>
      <Group title={t("terms_weather_geo")}>
        <label className="flex items-start justify-between gap-4">
          <span>
            <span className="block font-medium">{t("maps_data_label")}</span>
            <span className="block text-sm text-slate-500 dark:text-slate-400">
              {t("maps_data_desc")}
            </span>
          </span>
          <input
            type="checkbox"
            role="switch"
            data-setting="use-google-maps"
            className="mt-1 h-5 w-5 accent-indigo-600"
            checked={props.useGoogleMaps}
            onChange={(event) => props.setUseGoogleMaps(event.target.checked)}
          />
        </label>
      </Group>
      <Group title={t("experimental_system")}>
        {VISUAL_TOGGLES.map((toggle) => (
          <label
            key={toggle.id}
            className="flex items-start justify-between gap-4"
          >
            <span>
              <span className="block font-medium">{t(toggle.labelKey)}</span>
              <span className="block text-sm text-slate-500 dark:text-slate-400">
                {t(toggle.descKey)}
              </span>
            </span>
            <input
              type="checkbox"
              role="switch"
              className="mt-1 h-5 w-5 accent-indigo-600"
              checked={props.toggles[toggle.id]}
              onChange={(event) =>
                props.setToggle(toggle.id, event.target.checked)
              }
            />
          </label>
        ))}
        {props.administrator ? (
          <div
            role="group"
            aria-label={t("auto_diagnosis")}
            className="flex flex-wrap gap-2"
          >
            {AUTO_DIAG_SECONDS.map((seconds) => (
              <button
                key={seconds}
                type="button"
                aria-pressed={props.autoDiag === seconds}
                className="btn-secondary"
                onClick={() => props.setAutoDiag(seconds)}
              >
                {seconds === 0 ? "Off" : `${seconds}s`}
              </button>
            ))}
          </div>
        ) : null}
      </Group>
    </>
  );
}
