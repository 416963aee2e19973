import { useId, useState, type FormEvent } from "react";
import {
  fill,
  translator,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { weatherCondition } from "./conditions.ts";
import type { WeatherRecord } from "./forecast.ts";
import { weatherPlace } from "./placeRule.ts";
import { useWeather } from "./useWeather.ts";
import { windowWeather } from "./weatherService.ts";

const TABS = ["current", "hourly", "weekly"] as const;
type Tab = (typeof TABS)[number];
type Translate = ReturnType<typeof translator>;
const TAB_LABELS: Readonly<Record<Tab, TextKey>> = {
  current: "tool_weather_tab_current",
  hourly: "tool_weather_tab_hourly",
  weekly: "tool_weather_tab_weekly",
};

function ageText(ms: number, t: Translate): string {
  const minutes = Math.round(ms / 60_000);
  return minutes < 1
    ? t("tool_weather_cached_now")
    : fill(t("tool_weather_cached_minutes"), { minutes });
}

function Current({ record, t }: { record: WeatherRecord; t: Translate }) {
  const icon = weatherCondition(record.conditionCode).icon;
  const stats: ReadonlyArray<readonly [string, string]> = [
    [t("tool_weather_humidity"), `${record.humidity}%`],
    [t("tool_weather_wind"), `${record.windSpeed} km/h`],
    [t("tool_weather_feels_like"), `${record.feelsLike}°C`],
    [t("tool_weather_rain_chance"), `${record.chanceOfRain}%`],
  ];
  return (
    <div className="space-y-3" data-weather-current>
      <div className="flex items-center gap-3">
        <span aria-hidden="true" className="text-5xl">
          {icon}
        </span>
        <div>
          <p className="text-4xl font-bold tabular-nums" data-weather-temp>
            {record.temp}°C
          </p>
          <p className="font-semibold">{record.conditionLabel}</p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm sm:grid-cols-4">
        {stats.map(([label, value]) => (
          <div
            key={label}
            className="rounded-lg bg-slate-100 p-2 dark:bg-slate-800"
          >
            <dt className="text-xs text-slate-500 dark:text-slate-400">
              {label}
            </dt>
            <dd className="font-semibold tabular-nums">{value}</dd>
          </div>
        ))}
      </dl>
      <p className="text-sm italic">"{record.conditionPhrase}"</p>
      <p className="flex gap-4 text-sm">
        <span>{fill(t("tool_weather_sunrise"), { time: record.sunrise })}</span>
        <span>{fill(t("tool_weather_sunset"), { time: record.sunset })}</span>
      </p>
    </div>
  );
}

function Hourly({ record }: { record: WeatherRecord }) {
  return (
    <ol className="grid grid-cols-4 gap-2 text-center" data-weather-hourly>
      {record.hourly.map((entry, i) => (
        <li key={i} className="rounded-lg bg-slate-100 p-2 dark:bg-slate-800">
          <p className="text-xs font-semibold tabular-nums">{entry.time}</p>
          <p aria-hidden="true" className="text-2xl">
            {weatherCondition(entry.code).icon}
          </p>
          <p className="font-semibold tabular-nums">{entry.temp}°C</p>
        </li>
      ))}
    </ol>
  );
}

function Weekly({ record }: { record: WeatherRecord }) {
  return (
    <ul className="space-y-1 text-sm" data-weather-weekly>
      {record.weekly.map((entry, i) => (
        <li key={i} className="flex items-center justify-between gap-2">
          <span className="w-10 font-semibold">{entry.day}</span>
          <span aria-label={weatherCondition(entry.code).label}>
            {weatherCondition(entry.code).icon}
          </span>
          <span className="tabular-nums">{entry.tempMax}°</span>
          <span className="tabular-nums text-slate-500">{entry.tempMin}°</span>
        </li>
      ))}
    </ul>
  );
}

/** The weather card: the prompt's place (or the device position) and its forecast. */
export default function WeatherCard({ prompt, language }: CardBodyProps) {
  const t = translator(language);
  const [first] = useState(() => {
    const place = weatherPlace(prompt);
    return { place, usePosition: place === null };
  });
  const { state, load, refresh } = useWeather(first, windowWeather);
  const [tab, setTab] = useState<Tab>("current");
  const [search, setSearch] = useState("");
  const tabsId = useId();
  const { record, loading, error } = state;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (search.trim() === "") return;
    void load({ place: search.trim(), usePosition: false });
  };
  const here = () => void load({ place: null, usePosition: true });

  return (
    <div className="space-y-3" data-weather-card aria-busy={loading}>
      <div className="flex items-center justify-between gap-2">
        <h4 className="text-lg font-bold" data-weather-place>
          {record?.city ?? t("tool_weather_detecting")}
        </h4>
        <button
          type="button"
          className="btn-secondary"
          title={t("tool_weather_use_location")}
          aria-label={t("tool_weather_use_location")}
          onClick={here}
        >
          📍
        </button>
      </div>
      <form className="flex gap-2" onSubmit={submit} role="search">
        <input
          type="search"
          className="text-field min-w-0 flex-1"
          aria-label={t("tool_weather_search_city")}
          placeholder={t("tool_weather_search_placeholder")}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <button type="submit" className="btn-secondary">
          {t("tool_search")}
        </button>
      </form>

      {loading ? (
        <p role="status" className="text-sm text-slate-500">
          {t("tool_loading_weather")}
        </p>
      ) : null}

      {error && !record ? (
        <div
          role="alert"
          className="space-y-2 rounded-xl border border-red-300 bg-red-50 p-3 text-sm text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-200"
        >
          <p className="font-bold">{t("tool_weather_offline")}</p>
          <p>{error}</p>
          <button type="button" className="btn-primary" onClick={here}>
            {t("tool_weather_retry")}
          </button>
        </div>
      ) : null}

      {record ? (
        <>
          {error ? (
            <p role="alert" className="text-sm text-red-700 dark:text-red-300">
              {error}
            </p>
          ) : null}
          {state.staleMs !== null ? (
            <p
              className="text-xs text-amber-700 dark:text-amber-300"
              data-weather-stale
            >
              {ageText(state.staleMs, t)}
            </p>
          ) : null}
          <div
            role="tablist"
            aria-label={t("tool_weather_forecast")}
            className="flex gap-1"
          >
            {TABS.map((id) => (
              <button
                key={id}
                type="button"
                role="tab"
                id={`${tabsId}-${id}`}
                aria-selected={tab === id}
                aria-controls={`${tabsId}-panel`}
                className="tab-button capitalize"
                onClick={() => setTab(id)}
              >
                {t(TAB_LABELS[id])}
              </button>
            ))}
          </div>
          <div
            role="tabpanel"
            id={`${tabsId}-panel`}
            aria-labelledby={`${tabsId}-${tab}`}
          >
            {tab === "current" ? <Current record={record} t={t} /> : null}
            {tab === "hourly" ? <Hourly record={record} /> : null}
            {tab === "weekly" ? <Weekly record={record} /> : null}
          </div>
          <button
            type="button"
            className="btn-secondary"
            disabled={loading}
            onClick={() => void refresh()}
          >
            {t("tool_weather_refresh")}
          </button>
        </>
      ) : null}
    </div>
  );
}
