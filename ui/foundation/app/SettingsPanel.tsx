import { useEffect, useRef, useState, type ReactNode } from "react";
import { fill, translate } from "../i18n/translate.ts";
import { notices } from "../notices/notices.ts";
import { VISUAL_TOGGLES, type ToggleState } from "../preferences/appearance.ts";
import {
  LEGAL_PAGES,
  effectiveTab,
  isApiDiscoveryWord,
  offersProductionButtons,
  visibleTabs,
  type SettingsTab,
} from "../preferences/settingsTabs.ts";
import {
  AUTO_DIAG_SECONDS,
  type AutoDiagSeconds,
  type DeviceType,
  type ThemeChoice,
} from "../storage/localKeys.ts";
import { hostedApiOrigin, platform, publicWebOrigin } from "./runtime.ts";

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
  autoDiag: AutoDiagSeconds;
  setAutoDiag: (seconds: AutoDiagSeconds) => void;
  customApiUrl: string;
  setCustomApiUrl: (url: string) => void;
  onClose: () => void;
  /** Records a hidden discovery (the badges feature supplies it). */
  onDiscovery?: (id: string) => void;
}

const TAB_LABEL: Record<SettingsTab, string> = {
  general: "tab_general",
  help: "tab_help",
  personas: "tab_personas",
  appearance: "tab_appearance",
  badges: "tab_badges",
  device: "tab_device",
  maintenance: "tab_maintenance",
  terrarium: "tab_terrarium",
  terms: "tab_terms",
  feedback: "tab_feedback",
};

export default function SettingsPanel(props: SettingsProps) {
  const { language: lang, administrator } = props;
  const [requested, setRequested] = useState<SettingsTab>(props.initialTab);
  const tab = effectiveTab(requested, administrator);
  const tabs = visibleTabs(platform, administrator);
  const t = (key: string) => translate(key, lang);
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus(), []);

  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-labelledby="settings-title"
      className="fixed inset-0 z-30 flex flex-col bg-slate-50 text-slate-900 dark:bg-slate-950 dark:text-slate-100"
      onKeyDown={(event) => event.key === "Escape" && props.onClose()}
    >
      <header className="flex items-center justify-between border-b border-slate-200 px-4 py-3 dark:border-slate-800">
        <h2
          id="settings-title"
          ref={heading}
          tabIndex={-1}
          className="text-lg font-bold"
        >
          {t("settings_title")}
        </h2>
        <button type="button" className="btn-secondary" onClick={props.onClose}>
          {t("btn_back")}
        </button>
      </header>
      <div className="flex min-h-0 flex-1 flex-col md:flex-row">
        <div
          role="tablist"
          aria-label={t("settings_title")}
          aria-orientation="vertical"
          className="flex shrink-0 gap-1 overflow-x-auto border-b border-slate-200 p-2 md:w-64 md:flex-col md:overflow-y-auto md:border-r md:border-b-0 dark:border-slate-800"
        >
          {tabs.map((id) => (
            <button
              key={id}
              type="button"
              role="tab"
              id={`settings-tab-${id}`}
              aria-selected={tab === id}
              aria-controls="settings-tabpanel"
              className="tab-button"
              onClick={() => setRequested(id)}
            >
              {t(TAB_LABEL[id])}
            </button>
          ))}
        </div>
        <section
          role="tabpanel"
          id="settings-tabpanel"
          aria-labelledby={`settings-tab-${tab}`}
          className="min-h-0 flex-1 space-y-6 overflow-y-auto p-4 md:p-8"
        >
          <h3 className="text-xl font-semibold">{t(TAB_LABEL[tab])}</h3>
          {tab === "general" ? <GeneralTab {...props} /> : null}
          {tab === "appearance" ? <AppearanceTab {...props} /> : null}
          {tab === "device" ? <DeviceTab {...props} /> : null}
          {tab === "terms" ? <LegalTab language={lang} /> : null}
          {[
            "help",
            "personas",
            "badges",
            "maintenance",
            "terrarium",
            "feedback",
          ].includes(tab) ? (
            <p className="text-sm text-slate-500 dark:text-slate-400">
              {t("tab_pending")}
            </p>
          ) : null}
        </section>
      </div>
      <footer className="border-t border-slate-200 px-4 py-2 text-center text-xs text-slate-500 dark:border-slate-800 dark:text-slate-400">
        {fill(t("release_name"), { name: props.releaseName })}
      </footer>
    </div>
  );
}

function Choice(props: {
  selected: boolean;
  onSelect: () => void;
  title: string;
  detail?: string;
  icon?: string;
}) {
  return (
    <button
      type="button"
      aria-pressed={props.selected}
      className="choice-card"
      onClick={props.onSelect}
    >
      {props.icon ? (
        <span aria-hidden="true" className="text-2xl">
          {props.icon}
        </span>
      ) : null}
      <span className="font-semibold">{props.title}</span>
      {props.detail ? (
        <span className="text-sm text-slate-500 dark:text-slate-400">
          {props.detail}
        </span>
      ) : null}
    </button>
  );
}

function Group({ title, children }: { title: string; children: ReactNode }) {
  return (
    <fieldset className="card space-y-3">
      <legend className="px-1 text-sm font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">
        {title}
      </legend>
      {children}
    </fieldset>
  );
}

function GeneralTab(props: SettingsProps) {
  const t = (key: string) => translate(key, props.language);
  return (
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
  );
}

function AppearanceTab(props: SettingsProps) {
  const t = (key: string) => translate(key, props.language);
  const themes: [ThemeChoice, string, string][] = [
    ["light", "theme_light", "☀️"],
    ["dark", "theme_dark", "🌙"],
    ["system", "theme_system", "🖥️"],
  ];
  return (
    <>
      <p className="text-sm text-slate-500 dark:text-slate-400">
        {t("devil_mode_setting")}: {t("devil_mode_setting_desc")}
      </p>
      <Group title={t("visual_theme")}>
        <div className="grid gap-3 sm:grid-cols-3">
          {themes.map(([id, key, icon]) => (
            <Choice
              key={id}
              icon={icon}
              selected={props.theme === id}
              onSelect={() => props.setTheme(id)}
              title={t(key)}
              detail={t(`${key}_desc`)}
            />
          ))}
        </div>
      </Group>
    </>
  );
}

function DeviceTab(props: SettingsProps) {
  const t = (key: string) => translate(key, props.language);
  const devices: [DeviceType, string, string][] = [
    ["mobile", "handheld", "📱"],
    ["tablet", "tablet", "📟"],
    ["laptop", "workstation", "💻"],
  ];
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
      <Group title={t("tab_device")}>
        <div className="grid gap-3 sm:grid-cols-3">
          {devices.map(([id, key, icon]) => (
            <Choice
              key={id}
              icon={icon}
              selected={props.device === id}
              title={t(key)}
              onSelect={() => {
                props.setDevice(id);
                notices.show({
                  kind: "success",
                  text: fill(t("identity_synced"), { label: t(key) }),
                  icon: "🛸",
                });
              }}
            />
          ))}
        </div>
      </Group>
      <Group title={t("api_endpoint_heading")}>
        <p className="text-sm text-slate-600 dark:text-slate-300">
          {t("api_endpoint_desc")}
        </p>
        <label className="block space-y-1">
          <span className="text-sm font-medium">{t("api_endpoint_label")}</span>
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
                  set(hostedApiOrigin, t("connected_production"), "🚀")
                }
              >
                🚀 {t("connect_prod")}
              </button>
              <button
                type="button"
                className="btn-secondary"
                onClick={() => set("", t("cleared_override"), "🧹")}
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
                    ? set(origin, t("detected_origin"), "📡")
                    : notices.show({
                        kind: "error",
                        text: t("detect_origin_failed"),
                      })
                }
              >
                {t("auto_detect_origin")}
              </button>
              <button
                type="button"
                className="btn-secondary"
                onClick={() =>
                  set(hostedApiOrigin, t("reset_production_done"), "⚙️")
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

function LegalTab({ language }: { language: string }) {
  const t = (key: string) => translate(key, language);
  return (
    <>
      <ul className="grid gap-3 sm:grid-cols-2">
        {LEGAL_PAGES.map((page) => (
          <li key={page.id}>
            <a
              className="choice-card block"
              href={`${publicWebOrigin}${page.path}`}
              target="_blank"
              rel="noopener noreferrer"
            >
              <span className="block font-semibold">{t(page.key)}</span>
              <span className="block text-sm text-slate-500 dark:text-slate-400">
                {t(`${page.key}_desc`)}
              </span>
            </a>
          </li>
        ))}
      </ul>
      <p className="text-sm text-slate-500 dark:text-slate-400">
        {t("legal_note")}
      </p>
    </>
  );
}
