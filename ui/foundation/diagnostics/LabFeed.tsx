import { useState } from "react";
import { fill, translator } from "../i18n/translate.ts";
import { MAX_LEVEL, type LogType, type SystemLog } from "./systemLog.ts";
import { useSystemLog } from "./useSystemLog.ts";

const TYPE_CLASS: Record<LogType, string> = {
  info: "text-emerald-400",
  warn: "text-amber-400",
  err: "text-red-400",
  log: "text-slate-400",
};

/** "Security & Lab Feed": the problem level and the log, for administrators. */
export function LabFeed(props: {
  log: SystemLog;
  onRun: () => void;
  uid: string | null;
  calendarCount: number;
  language: string;
}) {
  const t = translator(props.language);
  const { entries, problemLevel } = useSystemLog(props.log);
  const [overrideOpen, setOverrideOpen] = useState(false);
  return (
    <section aria-label={t("security_lab_feed")} className="card space-y-3">
      <h3 className="text-sm font-semibold tracking-wide uppercase">
        {t("security_lab_feed")}
      </h3>
      <div
        className="relative flex items-center gap-3"
        onMouseEnter={() => setOverrideOpen(true)}
        onMouseLeave={() => setOverrideOpen(false)}
        onFocus={() => setOverrideOpen(true)}
      >
        <div
          role="meter"
          aria-label={t("lab_problem_level")}
          aria-valuemin={0}
          aria-valuemax={MAX_LEVEL}
          aria-valuenow={problemLevel}
          className="flex gap-1"
        >
          {Array.from({ length: MAX_LEVEL }, (_, i) => (
            <span
              key={i}
              className={`h-3 w-6 rounded ${i < problemLevel ? "bg-red-500" : "bg-slate-300 dark:bg-slate-700"}`}
            />
          ))}
        </div>
        <span>{fill(t("lab_level"), { n: problemLevel })}</span>
        <button
          type="button"
          className="btn-secondary text-xs"
          aria-expanded={overrideOpen}
          onClick={() => setOverrideOpen(true)}
        >
          {t("diagnostic_override")}
        </button>
        {overrideOpen ? (
          <div
            className="flex gap-1"
            role="group"
            aria-label={t("diagnostic_override")}
          >
            {Array.from({ length: MAX_LEVEL + 1 }, (_, n) => (
              <button
                key={n}
                type="button"
                className="btn-secondary text-xs"
                onClick={() => {
                  props.log.setLevel(n);
                  props.log.add(
                    `INTERNAL: Problem Level manually set to ${n}`,
                    "log",
                  );
                }}
              >
                {n}
              </button>
            ))}
          </div>
        ) : null}
      </div>
      <div className="flex gap-2">
        <button
          type="button"
          className="btn-secondary"
          onClick={() => props.log.clear()}
        >
          {t("wipe_feed")}
        </button>
        <button type="button" className="btn-primary" onClick={props.onRun}>
          {t("run_diagnostics")}
        </button>
      </div>
      <ol
        aria-label={t("lab_system_log")}
        className="max-h-64 overflow-y-auto rounded bg-slate-950 p-2 font-mono text-xs"
      >
        {entries.length === 0 ? (
          <li className="text-slate-400">{t("empty_log")}</li>
        ) : (
          entries.map((entry) => (
            <li key={entry.id} className={TYPE_CLASS[entry.type]}>
              [{entry.time}] &gt;{" "}
              {entry.type === "log" ? <span>[DEV LOG] </span> : null}
              {entry.msg}
            </li>
          ))
        )}
      </ol>
      <p className="flex flex-wrap gap-3 font-mono text-xs">
        <span>ID: {props.uid ? props.uid.slice(0, 8) : "GUEST"}</span>
        <span>NODES: {props.calendarCount}/5</span>
        <span>SYSTEM: {props.uid ? "SECURE" : "UNSTABLE"}</span>
        <span>LOGS: {entries.length}</span>
      </p>
    </section>
  );
}
