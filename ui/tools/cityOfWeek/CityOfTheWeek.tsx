import { useEffect, useState } from "react";
import { fill, translator } from "../../foundation/i18n/translate.ts";
import { cityWeatherLabel } from "../weather/conditions.ts";
import { useSecond } from "../worldClock/ticker.ts";
import { cityOfWeek, type WeeklyCity } from "./cities.ts";
import { fetchCityWeather, type CityWeather } from "./cityWeather.ts";

type WeatherView =
  | { readonly kind: "loading" }
  | { readonly kind: "shown"; readonly weather: CityWeather }
  | { readonly kind: "failed" };

function useCityWeather(city: WeeklyCity): WeatherView {
  const [view, setView] = useState<WeatherView>({ kind: "loading" });
  useEffect(() => {
    let live = true;
    setView({ kind: "loading" });
    fetchCityWeather(city).then(
      (weather) => live && setView({ kind: "shown", weather }),
      (error: unknown) => {
        console.error("Error fetching city of the week weather", error);
        if (live) setView({ kind: "failed" });
      },
    );
    return () => {
      live = false;
    };
  }, [city.lat, city.lon]); // eslint-disable-line react-hooks/exhaustive-deps
  return view;
}

function CityClock({ city, nowMs }: { city: WeeklyCity; nowMs: number }) {
  const now = new Date(nowMs);
  return (
    <p>
      <span className="block font-mono text-2xl font-bold tabular-nums">
        {now.toLocaleTimeString("en-US", {
          timeZone: city.timeZone,
          hour: "2-digit",
          minute: "2-digit",
          second: "2-digit",
          hour12: true,
        })}
      </span>
      <span className="block text-sm text-slate-500 dark:text-slate-400">
        {now.toLocaleDateString("en-US", {
          timeZone: city.timeZone,
          weekday: "long",
          month: "short",
          day: "numeric",
          year: "numeric",
        })}
      </span>
    </p>
  );
}

/** The week's city: its clock, its current weather and a fact about it. */
export function CityOfTheWeek({ language }: { language: string }) {
  const t = translator(language);
  const now = useSecond();
  const city = cityOfWeek(now);
  const weather = useCityWeather(city);

  return (
    <section
      aria-label={t("city_of_the_week")}
      className="card space-y-3"
      data-city-of-week
    >
      <h3 className="text-sm font-bold tracking-wide text-slate-500 uppercase">
        {t("city_of_the_week")}
      </h3>
      <p className="text-xl font-bold">
        <span aria-hidden="true">{city.flag}</span> {city.city}, {city.country}
      </p>
      <p className="text-xs text-slate-500">
        Lat: {city.lat.toFixed(2)} / Lon: {city.lon.toFixed(2)}
      </p>
      <div>
        <p className="text-xs font-semibold">{t("current_time")}</p>
        <CityClock city={city} nowMs={now} />
      </div>
      <div aria-live="polite" data-city-weather>
        {weather.kind === "loading" ? (
          <p className="text-sm">{t("weather_satellite")}</p>
        ) : weather.kind === "failed" ? (
          <p className="text-sm">{t("weather_unavailable")}</p>
        ) : (
          <div className="text-sm">
            <p className="text-2xl font-bold">{weather.weather.temp}°C</p>
            <p>{cityWeatherLabel(weather.weather.code)}</p>
            <p>{fill(t("humidity"), { humidity: weather.weather.humidity })}</p>
            <p>{fill(t("temp"), { temp: weather.weather.temp })}</p>
          </div>
        )}
      </div>
      <div>
        <p className="text-xs font-semibold">{t("did_you_know")}</p>
        <p className="text-sm italic">"{city.fact}"</p>
      </div>
      <p className="text-xs text-slate-500">{t("updates_next_week")}</p>
    </section>
  );
}
