import { useEffect, useState } from "react";
import { overrideProblem } from "../../foundation/api/apiOverride.ts";
import { translator, type TextKey } from "../../foundation/i18n/translate.ts";
import { localText, notices } from "../../foundation/notices/notices.ts";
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
  const set = (url: string, text: TextKey, icon: string) => {
    props.setCustomApiUrl(url);
    notices.show({ kind: "success", ...localText(text), icon });
  };
  const checkWord = (text: string) => {
    if (isApiDiscoveryWord(text)) props.onDiscovery?.("glimmetden_api");
  };
  // The typed address is a draft: it takes effect only once it passes the
  // check and the person confirms where their sign-in token will go.
  const [draft, setDraft] = useState(props.customApiUrl);
  const [problem, setProblem] = useState<TextKey | null>(null);
  const [pending, setPending] = useState<string | null>(null);
  useEffect(() => setDraft(props.customApiUrl), [props.customApiUrl]);
  const propose = () => {
    const address = draft.trim();
    if (address === props.customApiUrl) return;
    if (address === "") {
      set("", "device_api_cleared", "🧹");
      return;
    }
    const why = overrideProblem(address, origin);
    setProblem(why);
    setPending(why ? null : address);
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
                  ...localText("device_identity_synced", { device: t(key) }),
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
            value={draft}
            aria-invalid={problem !== null}
            aria-describedby={problem ? "api-override-problem" : undefined}
            onChange={(event) => {
              setDraft(event.target.value);
              setProblem(null);
            }}
            onBlur={(event) => checkWord(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              checkWord(event.currentTarget.value);
              propose();
            }}
          />
        </label>
        {problem ? (
          <p
            id="api-override-problem"
            role="alert"
            className="text-sm text-red-600 dark:text-red-400"
          >
            {t(problem)}
          </p>
        ) : null}
        {pending ? (
          <div
            role="alertdialog"
            aria-label={t("device_confirm_api")}
            className="space-y-2 rounded-lg border border-amber-300 bg-amber-50 p-3 text-sm dark:border-amber-700 dark:bg-amber-950"
          >
            <p>
              {t("device_confirm_api_text")
                .split("{address}")
                .flatMap((part, i) =>
                  i === 0
                    ? [part]
                    : [
                        <strong key="address" className="break-all">
                          {pending}
                        </strong>,
                        part,
                      ],
                )}
            </p>
            <div className="flex gap-2">
              <button
                type="button"
                className="btn-primary"
                onClick={() => {
                  set(pending, "device_api_changed", "🔗");
                  setPending(null);
                }}
              >
                {t("device_use_address")}
              </button>
              <button
                type="button"
                className="btn-secondary"
                onClick={() => {
                  setPending(null);
                  setDraft(props.customApiUrl);
                }}
              >
                {t("btn_cancel")}
              </button>
            </div>
          </div>
        ) : (
          <button
            type="button"
            className="btn-secondary"
            disabled={draft.trim() === props.customApiUrl}
            onClick={propose}
          >
            {t("device_apply")}
          </button>
        )}
        <div className="flex flex-wrap gap-2">
          {production ? (
            <>
              <button
                type="button"
                className="btn-primary"
                onClick={() =>
                  set(hostedApiOrigin, "device_prod_connected", "🚀")
                }
              >
                🚀 {t("connect_prod")}
              </button>
              <button
                type="button"
                className="btn-secondary"
                onClick={() => set("", "device_api_cleared", "🧹")}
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
                    ? set(origin, "device_origin_detected", "📡")
                    : notices.show({
                        kind: "error",
                        ...localText("device_origin_failed"),
                      })
                }
              >
                {t("auto_detect_origin")}
              </button>
              <button
                type="button"
                className="btn-secondary"
                onClick={() => set(hostedApiOrigin, "device_reset_prod", "⚙️")}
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
