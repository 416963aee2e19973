import { useEffect, useState } from "react";
import {
  describeHealth,
  fetchHealthSummary,
  type HealthSummary,
} from "./healthSummary.ts";

export function App() {
  const [health, setHealth] = useState<HealthSummary>();

  useEffect(() => {
    const controller = new AbortController();
    void fetchHealthSummary(undefined, controller.signal).then((summary) => {
      if (!controller.signal.aborted) {
        setHealth(summary);
      }
    });
    return () => controller.abort();
  }, []);

  return (
    <main className="boot" aria-labelledby="boot-title">
      <h1 id="boot-title">The Glimmet Den</h1>
      <p>Starting up…</p>
      <p role="status" className="boot-status">
        {describeHealth(health)}
      </p>
    </main>
  );
}
