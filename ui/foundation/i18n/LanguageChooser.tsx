import { useEffect, useId, useRef, useState } from "react";
import { systemLog } from "../diagnostics/systemLog.ts";
import { notices } from "../notices/notices.ts";
import { browserScheduler, type Scheduler } from "../startup/screen.ts";
import {
  COVERAGE_AREAS,
  HABITATS,
  coverageStars,
  filterHabitats,
  findHabitat,
  isInstalled,
  progressBar,
  starText,
  type CoverageArea,
  type Habitat,
  type NavigatorLanguages,
} from "./habitats.ts";
import { startHabitatInstall, type InstallPhase } from "./habitatInstall.ts";
import {
  DETECT_TOAST_ICON,
  DETECT_TOAST_ID,
  chooseHabitat,
  detectHabitat,
  detectToastText,
  installLogLine,
  withInstalled,
} from "./languageChoice.ts";
import { fill, translate, translator, type TextKey } from "./translate.ts";

interface Props {
  language: string;
  installed: readonly string[];
  /** Called once an installation completes: the new language and stored list. */
  onInstalled(language: string, installed: string[]): void;
  scheduler?: Scheduler;
  navigator?: NavigatorLanguages;
  log?: (line: string) => void;
}

const PHASE_TEXT: Record<Exclude<InstallPhase, "done">, TextKey> = {
  downloading: "downloading_habitat",
  installing: "installing_translation",
  restarting: "restarting_glimmet_den",
};

const AREA_LABEL: Record<Exclude<CoverageArea, "ghost">, TextKey> = {
  chat: "feature_chat",
  smartCards: "feature_smart_cards",
  settings: "nav_settings",
  helpCenter: "nav_help",
  askTheArmy: "ask_army_title",
  devilMode: "devil_mode_title",
  daily: "nav_daily",
};

interface Install {
  habitat: Habitat;
  progress: number;
  phase: InstallPhase;
}

/** The language habitats: current habitat, device detection, search and installation. */
export function LanguageChooser(props: Props) {
  const { language, installed } = props;
  const t = translator(language);
  const scheduler = props.scheduler ?? browserScheduler;
  const [query, setQuery] = useState("");
  const [install, setInstall] = useState<Install | null>(null);
  const cancel = useRef<(() => void) | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const searchId = useId();
  useEffect(() => () => cancel.current?.(), []);

  const current = findHabitat(language) ?? HABITATS[0]!;

  const startInstall = (habitat: Habitat) => {
    cancel.current?.();
    cancel.current = startHabitatInstall(
      {
        onProgress: (progress, phase) =>
          setInstall({ habitat, progress, phase }),
        onComplete: () => {
          cancel.current = null;
          setInstall(null);
          const { installed: now, onInstalled, log } = latest.current;
          const code = habitat.languageCode;
          onInstalled(code, withInstalled(now, code));
          notices.show({
            kind: "success",
            id: "habitat-installed",
            text: fill(translate("lang_changed", code), {
              name: habitat.displayName,
            }),
          });
          const line = installLogLine(code);
          if (log) log(line);
          else systemLog().add(line, "info");
        },
      },
      scheduler,
    );
  };

  const choose = (habitat: Habitat) => {
    const outcome = chooseHabitat(habitat, language, installed);
    if (outcome.kind === "alreadyActive") {
      notices.show({
        id: "habitat-toast",
        text: `${habitat.displayName} habitat is already active!`,
      });
    } else startInstall(habitat);
  };

  const detect = () => {
    const outcome = detectHabitat(
      props.navigator ?? globalThis.navigator,
      language,
    );
    notices.show({
      id: DETECT_TOAST_ID,
      icon: DETECT_TOAST_ICON,
      text: detectToastText(outcome),
    });
    if (outcome.kind === "install") startInstall(outcome.habitat);
  };

  const currentStars = coverageStars(current.coveragePercentage);
  const shown = filterHabitats(query);

  return (
    <div className="space-y-5">
      <p className="text-sm text-slate-500 dark:text-slate-400">
        {t("terrarium_subtitle")}
      </p>
      <section
        aria-label={t("current_habitat")}
        className="card flex flex-wrap items-center gap-4"
      >
        <span aria-hidden="true" className="text-4xl">
          {current.flag}
        </span>
        <div className="min-w-0 flex-1">
          <p className="text-xs font-semibold tracking-wide text-indigo-600 uppercase dark:text-indigo-300">
            {t("current_habitat")}
          </p>
          <p className="text-lg font-bold">
            {current.displayName}{" "}
            <span className="font-normal text-slate-500 dark:text-slate-400">
              {current.nativeName} · {current.languageCode.toUpperCase()}
            </span>
          </p>
          <p>
            <span role="img" aria-label={`${currentStars} / 5`}>
              {starText(currentStars)}
            </span>{" "}
            <span className="font-mono text-sm" aria-hidden="true">
              {progressBar(current.coveragePercentage)}
            </span>{" "}
            <span className="text-sm">
              {t("translation_coverage")}: {current.coveragePercentage}%
            </span>
          </p>
        </div>
        <button type="button" className="btn-secondary" onClick={detect}>
          {t("detect_device_language")}
        </button>
      </section>

      {install ? (
        <div className="card space-y-2">
          <p className="font-semibold">
            {install.habitat.flag} {install.habitat.displayName} —{" "}
            {install.phase === "done"
              ? t("restarting_glimmet_den")
              : t(PHASE_TEXT[install.phase])}
          </p>
          <div
            role="progressbar"
            aria-label={t("install_habitat")}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={install.progress}
            className="font-mono"
          >
            {progressBar(install.progress)} {install.progress}%
          </div>
        </div>
      ) : null}

      <div className="space-y-2">
        <label htmlFor={searchId} className="sr-only">
          {t("search_language")}
        </label>
        <input
          id={searchId}
          type="search"
          className="text-field"
          placeholder={t("search_language")}
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
      </div>

      <section aria-label={t("available_habitats")}>
        <h4 className="mb-2 text-sm font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">
          {t("available_habitats")}
        </h4>
        <ul className="grid gap-3 sm:grid-cols-2">
          {shown.map((habitat) => (
            <HabitatCard
              key={habitat.languageCode}
              habitat={habitat}
              language={language}
              installed={isInstalled(habitat, installed, language)}
              onChoose={() => choose(habitat)}
            />
          ))}
        </ul>
      </section>
    </div>
  );
}

function HabitatCard(props: {
  habitat: Habitat;
  language: string;
  installed: boolean;
  onChoose: () => void;
}) {
  const { habitat, language } = props;
  const t = translator(language);
  const [open, setOpen] = useState(false);
  const breakdownId = useId();
  const active = habitat.languageCode === language;
  const status = active
    ? t("active_habitat")
    : props.installed
      ? t("switch_habitat")
      : `${t("install_habitat")} · ${habitat.downloadSize}`;
  return (
    <li className="choice-card">
      <button
        type="button"
        aria-pressed={active}
        lang={habitat.languageCode}
        className="flex w-full items-center gap-3 text-left"
        onClick={props.onChoose}
      >
        <span aria-hidden="true" className="text-2xl">
          {habitat.flag}
        </span>
        <span className="min-w-0 flex-1">
          <span className="block font-semibold">{habitat.displayName}</span>
          <span className="block text-sm text-slate-500 dark:text-slate-400">
            {habitat.nativeName} · {habitat.coveragePercentage}%
          </span>
        </span>
        <span className="text-xs font-medium text-indigo-600 dark:text-indigo-300">
          {status}
        </span>
      </button>
      <button
        type="button"
        className="text-xs text-slate-500 underline dark:text-slate-400"
        aria-expanded={open}
        aria-controls={breakdownId}
        onClick={() => setOpen(!open)}
      >
        {open ? t("hide_breakdown") : t("view_feature_coverage")}
      </button>
      {open ? (
        <dl
          id={breakdownId}
          className="grid w-full grid-cols-2 gap-x-3 text-xs"
        >
          {COVERAGE_AREAS.map((area) => (
            <div key={area} className="flex justify-between gap-2">
              <dt>{areaLabel(area, language)}</dt>
              <dd aria-label={`${habitat.coverageBreakdown[area]} / 5`}>
                {starText(habitat.coverageBreakdown[area])}
              </dd>
            </div>
          ))}
        </dl>
      ) : null}
    </li>
  );
}

/** The ghost area has no table entry of its own. */
function areaLabel(area: CoverageArea, language: string): string {
  return area === "ghost" ? "Ghost" : translate(AREA_LABEL[area], language);
}
