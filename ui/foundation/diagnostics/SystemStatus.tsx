import { useEffect, useRef, useState } from "react";
import { fill, translator, type TextKey } from "../i18n/translate.ts";
import {
  FIGURES_MS,
  START_FIGURES,
  nextFigures,
  type StatusFigures,
  type CoreStatus,
  type Load,
} from "./statusFigures.ts";
import type { SystemLog } from "./systemLog.ts";

const CORE_TEXTS: Readonly<Record<CoreStatus, TextKey>> = {
  Optimized: "status_core_optimized",
  Recovering: "status_core_recovering",
  Synthesizing: "status_core_synthesizing",
};
const LOAD_TEXTS: Readonly<Record<Load, TextKey>> = {
  Minimal: "status_load_minimal",
  Moderate: "status_load_moderate",
  Sustained: "status_load_sustained",
  High: "status_load_high",
};

/** "System Status": the simulated figures, recomputed every 3 seconds while shown. */
export function SystemStatus(props: {
  log: SystemLog;
  online: () => boolean;
  typing?: () => boolean;
  /** A press on the "Network Node" tile (the badges count them). */
  onNetworkNode?: () => void;
  language: string;
}) {
  const t = translator(props.language);
  const latest = useRef(props);
  latest.current = props;
  const [figures, setFigures] = useState<StatusFigures>(START_FIGURES);
  const [online, setOnline] = useState(props.online);
  useEffect(() => {
    const timer = setInterval(() => {
      const props = latest.current;
      const now = props.online();
      setOnline(now);
      setFigures((previous) =>
        nextFigures(previous, {
          online: now,
          typing: props.typing?.() ?? false,
          problemLevel: props.log.get().problemLevel,
        }),
      );
    }, FIGURES_MS);
    return () => clearInterval(timer);
  }, []);
  const rows: [TextKey, string][] = [
    ["network_node", online ? t("connected") : t("offline")],
    ["neural_latency", online ? `${figures.latency}ms` : "---"],
    ["thinking_core", t(CORE_TEXTS[figures.coreStatus])],
    ["process_load", t(LOAD_TEXTS[figures.load])],
  ];
  return (
    <section aria-label={t("system_status")} className="card space-y-2">
      <h3 className="text-sm font-semibold tracking-wide uppercase">
        {t("system_status")}
      </h3>
      <dl className="grid grid-cols-2 gap-2">
        {rows.map(([name, value]) => (
          <div key={name}>
            <dt className="text-xs text-slate-500">{t(name)}</dt>
            <dd className="font-semibold">
              {name === "network_node" && props.onNetworkNode ? (
                <button
                  type="button"
                  className="rounded hover:text-indigo-600"
                  onClick={props.onNetworkNode}
                >
                  {value}
                </button>
              ) : (
                value
              )}
            </dd>
          </div>
        ))}
      </dl>
      <p className="text-xs text-slate-500">{t("node_distribution")}</p>
      <div className="space-y-1">
        {figures.distribution.map((share, i) => (
          <div
            key={i}
            role="meter"
            aria-label={fill(t("status_node"), { n: i + 1 })}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.round(share)}
            className="h-2 rounded bg-slate-200 dark:bg-slate-800"
          >
            <div
              className="h-2 rounded bg-indigo-500"
              style={{ width: `${share}%` }}
            />
          </div>
        ))}
      </div>
    </section>
  );
}
