import { translator, type TextKey } from "../../foundation/i18n/translate.ts";
import { notices } from "../../foundation/notices/notices.ts";
import {
  isApiDiscoveryWord,
  offersProductionButtons,
} from "../../foundation/preferences/settingsTabs.ts";
import type { DeviceType } from "../../foundation/storage/localKeys.ts";
import {
  hostedApiOrigin,
  platform,
} from "../../foundation/platform/runtime.ts";
import { Choice, Group } from "./parts.tsx";
import type { SettingsProps } from "./props.ts";

const DEVICES: readonly [DeviceType, TextKey, string][] = [
  ["mobile", "handheld", "📱"],
  ["tablet", "tablet", "📟"],
  ["laptop", "workstation", "💻"],
];

export function DeviceTab(props: SettingsProps) {
  const t = translator(props.language);
  const origin = window.location.origin;
  const production = offersProductionButtons(platform, origin);
  const set = (url: string, text: string, icon: string) => {
    props.setCustomApiUrl(url);
    notices.show({ kind: "success", text, icon });
  };
  const checkWord = (text: string) => {
    if (isApiDiscoveryWord(text)) props.onDiscovery?.("glimmetden_api");
  };
  return (
    <>
      <p className="text-sm text-slate-500 dark:text-slate-400">
        {t("device_control_subtitle")}
      </p>
      <Group title={t("settings_device_control")}>
        <div className="grid gap-3 sm:grid-cols-3">
          {DEVICES.map(([id, key, icon]) => (
            <Choice
              key={id}
              icon={icon}
              selected={props.device === id}
              title={t(key)}
              onSelect={() => {
                props.setDevice(id);
                notices.show({
                  kind: "success",
                  text: `Identity synced for ${t(key)}`,
                  icon: "🛸",
                });
              }}
            />
          ))}
        </div>
      </Group>
      <Group title={t("api_endpoint_title")}>
        <p className="text-sm text-slate-600 dark:text-slate-300">
          {t("api_endpoint_desc")}
        </p>
        <label className="block space-y-1">
          <span className="text-sm font-medium">
            {t("backend_endpoint_url")}
          </span>
          <input
            type="url"
            inputMode="url"
            className="text-field"
            placeholder="https://..."
            value={props.customApiUrl}
            onChange={(event) => props.setCustomApiUrl(event.target.value)}
            onBlur={(event) => checkWord(event.target.value)}
            onKeyDown={(event) =>
              event.key === "Enter" && checkWord(event.currentTarget.value)
            }
          />
        </label>
        <div className="flex flex-wrap gap-2">
          {production ? (
            <>
              <button
                type="button"
                className="btn-primary"
                onClick={() =>
                  set(hostedApiOrigin, "Connected to Production Server!", "🚀")
                }
              >
                🚀 {t("connect_prod")}
              </button>
              <button
                type="button"
                className="btn-secondary"
                onClick={() => set("", "Cleared API override", "🧹")}
              >
                🧹 {t("clear_override")}
              </button>
            </>
          ) : (
            <>
              <button
                type="button"
                className="btn-primary"
                onClick={() =>
                  origin && origin !== "null"
                    ? set(origin, "Successfully detected server address!", "📡")
                    : notices.show({
                        kind: "error",
                        text: "Failed to auto-detect origin.",
                      })
                }
              >
                {t("auto_detect_origin")}
              </button>
              <button
                type="button"
                className="btn-secondary"
                onClick={() =>
                  set(hostedApiOrigin, "Reset to Production endpoint", "⚙️")
                }
              >
                {t("reset_production")}
              </button>
            </>
          )}
        </div>
      </Group>
    </>
  );
}
