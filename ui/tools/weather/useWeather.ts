/** The weather card's state: the shown record, the loader and the error. */
import { useCallback, useEffect, useRef, useState } from "react";
import { notices } from "../../foundation/notices/notices.ts";
import type { WeatherRecord } from "./forecast.ts";
import {
  loadWeather,
  type WeatherLoadDeps,
  type WeatherRequest,
} from "./weatherLoad.ts";

export interface WeatherState {
  readonly record: WeatherRecord | null;
  /** How old the shown record is when it stands in for a failed load. */
  readonly staleMs: number | null;
  readonly loading: boolean;
  readonly error: string | null;
}

const INITIAL: WeatherState = {
  record: null,
  staleMs: null,
  loading: true,
  error: null,
};

export function useWeather(first: WeatherRequest, deps: WeatherLoadDeps) {
  const [state, setState] = useState<WeatherState>(INITIAL);
  const latest = useRef(0);
  const lastRequest = useRef(first);

  const load = useCallback(
    async (request: WeatherRequest, quiet = false): Promise<boolean> => {
      const ticket = ++latest.current;
      lastRequest.current = request;
      setState((s) =>
        quiet ? { ...s, loading: true } : { ...s, loading: true, error: null },
      );
      const outcome = await loadWeather(request, deps);
      if (ticket !== latest.current) return false;
      switch (outcome.kind) {
        case "live":
        case "cached":
          setState({
            record: outcome.record,
            staleMs: null,
            loading: false,
            error: null,
          });
          return true;
        case "offline":
          setState({
            record: outcome.record,
            staleMs: outcome.ageMs,
            loading: false,
            error: null,
          });
          notices.show({
            kind: "error",
            text: "Offline. Displaying cached weather data.",
            id: "weather-offline",
          });
          return false;
        case "failed":
          setState((s) => ({
            ...s,
            record: quiet ? s.record : null,
            loading: false,
            error: outcome.error,
          }));
          return false;
      }
    },
    [deps],
  );

  useEffect(() => {
    void load(first);
    // The card starts afresh for each prompt: the caller keys it by prompt.
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const refresh = useCallback(async () => {
    if (await load(lastRequest.current, true))
      notices.show({ kind: "success", text: "Weather data refreshed!" });
  }, [load]);

  return { state, load, refresh };
}
