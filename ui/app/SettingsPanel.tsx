import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { LanguageChooser } from "../foundation/i18n/LanguageChooser.tsx";
import { fill, translator } from "../foundation/i18n/translate.ts";
import {
  TAB_FRAMES,
  effectiveTab,
  tabAfterKey,
  visibleTabs,
  type SettingsTab,
} from "../foundation/preferences/settingsTabs.ts";
import { platform } from "../foundation/platform/runtime.ts";
import { AppearanceTab } from "./settings/AppearanceTab.tsx";
import { DeviceTab } from "./settings/DeviceTab.tsx";
import { GeneralTab } from "./settings/GeneralTab.tsx";
import { LegalTab } from "./settings/LegalTab.tsx";
import type { SettingsProps } from "./settings/props.ts";

export type { SettingsProps } from "./settings/props.ts";

const tabId = (tab: SettingsTab) => `settings-tab-${tab}`;
const PANEL_ID = "settings-tabpanel";

/** The full-screen settings panel: a tab strip and the chosen tab's frame. */
export default function SettingsPanel(props: SettingsProps) {
  const { language, administrator } = props;
  const t = translator(language);
  const [requested, setRequested] = useState<SettingsTab>(props.initialTab);
  const tab = effectiveTab(requested, administrator);
  const tabs = visibleTabs(platform, administrator);
  // A tab opened from outside (the desktop menu's "Support") may be unlisted.
  const focusable = tabs.includes(tab) ? tab : tabs[0];
  const heading = useRef<HTMLHeadingElement>(null);
  const moved = useRef(false);
  useEffect(() => heading.current?.focus(), []);
  useEffect(() => {
    if (!moved.current) return;
    moved.current = false;
    document.getElementById(tabId(tab))?.focus();
  }, [tab]);

  const onTabKey = (event: KeyboardEvent<HTMLElement>) => {
    const next = tabAfterKey(event.key, tabs, tab);
    if (!next) return;
    event.preventDefault();
    moved.current = true;
    setRequested(next);
  };

  const frame = TAB_FRAMES[tab];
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
          {t("nav_settings")}
        </h2>
        <button type="button" className="btn-secondary" onClick={props.onClose}>
          {t("btn_back")}
        </button>
      </header>
      <div className="flex min-h-0 flex-1 flex-col md:flex-row">
        <div
          role="tablist"
          aria-label={t("nav_settings")}
          className="flex shrink-0 gap-1 overflow-x-auto border-b border-slate-200 p-2 md:w-64 md:flex-col md:overflow-y-auto md:border-r md:border-b-0 dark:border-slate-800"
        >
          {tabs.map((id) => (
            <button
              key={id}
              type="button"
              role="tab"
              id={tabId(id)}
              aria-selected={tab === id}
              aria-controls={PANEL_ID}
              aria-label={t(TAB_FRAMES[id].labelKey)}
              tabIndex={id === focusable ? 0 : -1}
              className="tab-button"
              onClick={() => setRequested(id)}
              onKeyDown={onTabKey}
            >
              <span aria-hidden="true" className="mr-2">
                {TAB_FRAMES[id].icon}
              </span>
              <span aria-hidden="true" className="md:hidden">
                {t(TAB_FRAMES[id].shortKey)}
              </span>
              <span aria-hidden="true" className="hidden md:inline">
                {t(TAB_FRAMES[id].labelKey)}
              </span>
            </button>
          ))}
        </div>
        <section
          role="tabpanel"
          id={PANEL_ID}
          aria-labelledby={
            tabs.includes(tab) ? tabId(tab) : "settings-tab-title"
          }
          tabIndex={0}
          data-settings-tab={tab}
          className="min-h-0 flex-1 space-y-6 overflow-y-auto p-4 md:p-8"
        >
          <h3 id="settings-tab-title" className="text-xl font-semibold">
            <span aria-hidden="true" className="mr-2">
              {frame.icon}
            </span>
            {t(frame.labelKey)}
          </h3>
          <TabBody {...props} tab={tab} />
        </section>
      </div>
      <footer className="border-t border-slate-200 px-4 py-2 text-center text-xs text-slate-500 dark:border-slate-800 dark:text-slate-400">
        {props.onReleaseClick ? (
          <button type="button" onClick={props.onReleaseClick}>
            {fill(t("release_name"), { name: props.releaseName })}
          </button>
        ) : (
          fill(t("release_name"), { name: props.releaseName })
        )}
      </footer>
    </div>
  );
}

/** The foundation's own tabs, followed by what other features supply. */
function TabBody(props: SettingsProps & { tab: SettingsTab }) {
  const supplied = props.tabContent?.[props.tab] ?? null;
  switch (props.tab) {
    case "general":
      return (
        <>
          {supplied}
          <GeneralTab {...props} />
        </>
      );
    case "appearance":
      return (
        <>
          <AppearanceTab {...props} />
          {supplied}
        </>
      );
    case "device":
      return <DeviceTab {...props} />;
    case "terrarium":
      return (
        <LanguageChooser
          language={props.language}
          installed={props.installedHabitats}
          onInstalled={props.onLanguageInstalled}
        />
      );
    case "terms":
      return <LegalTab language={props.language} />;
    default:
      return supplied;
  }
}
