import { useEffect, useState } from "react";
import { getApiUrl } from "../platform/runtime.ts";
import { fetchHealthSummary, type HealthSummary } from "./healthSummary.ts";

/** The API service's health, asked once when the screen shows; undefined until answered. */
export function useHealthSummary(): HealthSummary | undefined {
  const [health, setHealth] = useState<HealthSummary>();
  useEffect(() => {
    const controller = new AbortController();
    void fetchHealthSummary(
      (path, init) => fetch(getApiUrl(path), init),
      controller.signal,
    ).then((summary) => {
      if (!controller.signal.aborted) setHealth(summary);
    });
    return () => controller.abort();
  }, []);
  return health;
}
