import { useEffect, useMemo, useState } from "react";
import type { CloudDatabase } from "../../../foundation/cloud/index.ts";
import {
  fill,
  translator,
  type TextKey,
} from "../../../foundation/i18n/translate.ts";
import {
  localText,
  type NoticeInput,
} from "../../../foundation/notices/notices.ts";
import { PERSONAS, type PersonaKey } from "../../personas/personaTable.ts";
import {
  aggregate,
  asVoteRecord,
  trendText,
  type DashboardPersona,
  type VoteRecord,
} from "./aggregate.ts";
import { SANDBOX_RECORDS } from "./sandboxRecords.ts";

type Translate = (key: TextKey) => string;

const nameOf = (persona: string, t: Translate) =>
  PERSONAS[persona as PersonaKey]?.name ?? t("dashboard_this_ai");

/** Live feedback records while the page is open. */
function useLiveVotes(
  db: Pick<CloudDatabase, "onQuerySnapshot">,
  live: boolean,
  notify: (notice: NoticeInput) => void,
) {
  const [records, setRecords] = useState<VoteRecord[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [denied, setDenied] = useState(false);
  useEffect(() => {
    if (!live) return;
    setError(null);
    setDenied(false);
    return db.onQuerySnapshot(
      {
        collection: "feedback",
        orderBy: { field: "timestamp", direction: "desc" },
      },
      (snapshot) =>
        setRecords(
          snapshot.docs
            .map((doc) => asVoteRecord(doc.id, doc.data() ?? {}))
            .filter((r): r is VoteRecord => r !== null),
        ),
      (failure) => {
        const code = (failure as { code?: string }).code ?? "";
        if (code.includes("resource-exhausted") || code.includes("quota"))
          notify({
            kind: "error",
            id: "feedback-quota-toast",
            ...localText("dashboard_quota"),
          });
        // The service's own message is shown as it came.
        setError(failure.message || null);
        setDenied(true);
      },
    );
  }, [db, live, notify]);
  return { records, error, denied };
}

function RecordRow({ record, t }: { record: VoteRecord; t: Translate }) {
  const name = nameOf(record.persona, t);
  return (
    <li className="flex flex-wrap items-center gap-2 border-b border-slate-200 py-2 text-sm dark:border-slate-700">
      <span aria-hidden="true">
        {record.feedbackType === "good" ? "👍" : "👎"}
      </span>
      <span className="font-semibold">{t("dashboard_community_vote")}</span>
      <time
        className="text-xs text-slate-500"
        dateTime={new Date(record.time).toISOString()}
      >
        {new Date(record.time).toLocaleString()}
      </time>
      <span className="rounded-full bg-slate-100 px-2 text-xs dark:bg-slate-800">
        {name}
      </span>
      {record.reason ? (
        <span className="rounded-full bg-rose-100 px-2 text-xs text-rose-800 dark:bg-rose-950 dark:text-rose-200">
          {record.reason}
        </span>
      ) : null}
      <span className="w-full text-slate-600 dark:text-slate-300">
        {fill(
          t(
            record.feedbackType === "good"
              ? "dashboard_praised"
              : "dashboard_reported",
          ),
          { name },
        )}
      </span>
    </li>
  );
}

/** The developer dashboard: vote totals, persona tiles, defects and recent logs. */
export default function Dashboard(props: {
  language: string;
  db: Pick<CloudDatabase, "onQuerySnapshot">;
  notify: (notice: NoticeInput) => void;
}) {
  const t = translator(props.language);
  const [source, setSource] = useState<"live" | "sandbox">("live");
  const [buffsOnly, setBuffsOnly] = useState(false);
  const [inspecting, setInspecting] = useState<DashboardPersona | null>(null);
  const live = useLiveVotes(props.db, source === "live", props.notify);
  const records = source === "live" ? live.records : SANDBOX_RECORDS;
  const figures = useMemo(() => aggregate(records), [records]);
  const tiles = figures.personas.filter((p) => !buffsOnly || p.trend > 0);

  return (
    <section aria-labelledby="dev-dashboard-title" className="card space-y-4">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h4 id="dev-dashboard-title" className="text-lg font-bold">
            {t("developer_dashboard")}
          </h4>
          <p className="text-sm text-slate-500">{t("system_telemetry_logs")}</p>
        </div>
        <div
          role="group"
          aria-label={t("dashboard_source")}
          className="flex gap-1"
        >
          {(["live", "sandbox"] as const).map((id) => (
            <button
              key={id}
              type="button"
              className="tab-button"
              aria-pressed={source === id}
              onClick={() => setSource(id)}
            >
              {id === "live" ? t("dashboard_live_db") : t("dashboard_sandbox")}
            </button>
          ))}
        </div>
      </header>

      {source === "live" && live.denied ? (
        <div
          role="alert"
          className="space-y-2 rounded-xl border border-amber-300 bg-amber-50 p-3 text-sm dark:border-amber-800 dark:bg-amber-950"
        >
          <p className="font-bold">{t("dashboard_restricted")}</p>
          <p>{live.error ?? t("dashboard_denied")}</p>
          <button
            type="button"
            className="btn-primary"
            onClick={() => setSource("sandbox")}
          >
            {t("load_sandbox_preset")}
          </button>
        </div>
      ) : null}

      <dl
        className="grid grid-cols-2 gap-2 md:grid-cols-4"
        aria-label={t("dashboard_totals")}
      >
        {[
          [t("total_responses"), String(figures.total)],
          [t("approval_rating"), `${figures.approval}%`],
          [t("likes_dislikes"), `${figures.good} / ${figures.bad}`],
          [
            t("top_performer"),
            figures.top ? nameOf(figures.top, t) : t("dashboard_none"),
          ],
        ].map(([label, value]) => (
          <div
            key={label}
            className="rounded-xl bg-slate-100 p-3 dark:bg-slate-800"
          >
            <dt className="text-xs text-slate-500">{label}</dt>
            <dd className="text-lg font-bold">{value}</dd>
          </div>
        ))}
      </dl>

      {inspecting ? (
        <div className="space-y-2">
          <button
            type="button"
            className="btn-secondary"
            onClick={() => setInspecting(null)}
          >
            {t("dashboard_back")}
          </button>
          <p className="font-semibold">
            {fill(t("dashboard_browsing"), { name: nameOf(inspecting, t) })}
          </p>
          {records.some((r) => r.persona === inspecting) ? (
            <ul>
              {records
                .filter((r) => r.persona === inspecting)
                .map((r) => (
                  <RecordRow key={r.id} record={r} t={t} />
                ))}
            </ul>
          ) : (
            <p>
              {fill(t("dashboard_no_feedback"), {
                name: nameOf(inspecting, t),
              })}
            </p>
          )}
        </div>
      ) : (
        <>
          <div
            role="group"
            aria-label={t("dashboard_tiles_shown")}
            className="flex gap-1"
          >
            <button
              type="button"
              className="tab-button"
              aria-pressed={!buffsOnly}
              onClick={() => setBuffsOnly(false)}
            >
              {t("dashboard_all_releases")}
            </button>
            <button
              type="button"
              className="tab-button"
              aria-pressed={buffsOnly}
              onClick={() => setBuffsOnly(true)}
            >
              {t("dashboard_buffs_only")}
            </button>
          </div>
          <ul
            className="grid grid-cols-1 gap-2 sm:grid-cols-2 lg:grid-cols-3"
            aria-label={t("dashboard_personas")}
          >
            {tiles.map((p) => (
              <li key={p.persona}>
                <button
                  type="button"
                  data-persona-tile={p.persona}
                  className="w-full rounded-xl border border-slate-200 p-3 text-left hover:bg-slate-50 dark:border-slate-700 dark:hover:bg-slate-800"
                  onClick={() => setInspecting(p.persona)}
                >
                  <span className="block font-bold">
                    {PERSONAS[p.persona].name}{" "}
                    <span className="text-xs font-normal text-slate-500">
                      {PERSONAS[p.persona].realName}
                    </span>
                  </span>
                  <span
                    className="block text-amber-500"
                    aria-label={fill(t("dashboard_stars"), {
                      n: p.stars.split("★").length - 1,
                    })}
                  >
                    {p.stars}
                  </span>
                  <span className="block text-sm">
                    👍 {p.good} · 👎 {p.bad} · {p.approval}% ·{" "}
                    {trendText(p.trend, props.language)}
                  </span>
                  <span className="block text-xs text-slate-500">
                    {fill(t("dashboard_inspect"), { n: p.total })}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </>
      )}

      {figures.bad > 0 ? (
        <section aria-labelledby="defects-title" className="space-y-1">
          <h5 id="defects-title" className="font-semibold">
            {t("dashboard_defects")}
          </h5>
          <p className="text-sm text-slate-500">
            {fill(t("dashboard_defects_text"), { n: figures.bad })}
          </p>
          <ul className="text-sm">
            {figures.reasons.map((r) => (
              <li key={r.reason}>
                {r.reason}: {r.count} ({r.share}%)
              </li>
            ))}
          </ul>
        </section>
      ) : null}

      <section aria-labelledby="recent-title" className="space-y-1">
        <h5 id="recent-title" className="font-semibold">
          {t("dashboard_recent")}{" "}
          <span className="text-xs text-slate-500">
            {fill(t("dashboard_logs"), { n: figures.recent.length })}
          </span>
        </h5>
        {figures.recent.length === 0 ? (
          <p className="text-sm">
            {t("telemetry_feedback_logs")} — {t("dashboard_empty")}
          </p>
        ) : (
          <ul>
            {figures.recent.map((r) => (
              <RecordRow key={r.id} record={r} t={t} />
            ))}
          </ul>
        )}
      </section>
    </section>
  );
}
