import { useEffect, useRef, useState } from "react";
import { translator } from "../i18n/translate.ts";
import { localText, type NoticeInput } from "../notices/notices.ts";
import { HEALTH_PATH } from "../api/healthSummary.ts";

export const HEALTH_POLL_MS = 15_000;

interface ServiceRow {
  readonly name: string;
  readonly status: string;
  readonly detail: string;
}

type Health =
  | { readonly kind: "loading" }
  | { readonly kind: "unreachable" }
  | { readonly kind: "rows"; readonly rows: readonly ServiceRow[] };

export function healthRows(body: unknown): ServiceRow[] | null {
  if (typeof body !== "object" || body === null || Array.isArray(body))
    return null;
  return Object.entries(body as Record<string, unknown>).map(
    ([name, entry]) => {
      const record = (entry ?? {}) as { status?: unknown; detail?: unknown };
      return {
        name,
        status: typeof record.status === "string" ? record.status : "unknown",
        detail: typeof record.detail === "string" ? record.detail : "",
      };
    },
  );
}

/** "Service Connectivity Logs": the API service's health, asked every 15 s while shown. */
export function HealthPanel(props: {
  fetchHealth: (path: string, init: RequestInit) => Promise<Response>;
  notify: (notice: NoticeInput) => void;
  language: string;
}) {
  const t = translator(props.language);
  const latest = useRef(props);
  latest.current = props;
  const [health, setHealth] = useState<Health>({ kind: "loading" });
  const ask = useRef<(onDemand: boolean) => Promise<void>>(async () => {});
  useEffect(() => {
    const controller = new AbortController();
    ask.current = async (onDemand) => {
      const { fetchHealth, notify } = latest.current;
      if (onDemand)
        notify({
          ...localText("diag_pinging"),
          id: "system-health-ping",
        });
      try {
        const answer = await fetchHealth(HEALTH_PATH, {
          signal: controller.signal,
        });
        const rows = answer.ok ? healthRows(await answer.json()) : null;
        if (!rows) throw new Error(`health answered ${answer.status}`);
        if (controller.signal.aborted) return;
        setHealth({ kind: "rows", rows });
        if (onDemand)
          notify({
            kind: "success",
            ...localText("diag_updated"),
            id: "system-health-ping",
          });
      } catch (error) {
        if (controller.signal.aborted) return;
        console.error("Failed to fetch diagnostics health status:", error);
        // The last statuses stay.
        setHealth((last) =>
          last.kind === "rows" ? last : { kind: "unreachable" },
        );
        if (onDemand)
          notify({
            kind: "error",
            ...localText("diag_fetch_failed"),
            id: "system-health-ping",
          });
      }
    };
    void ask.current(false);
    const timer = setInterval(() => void ask.current(false), HEALTH_POLL_MS);
    return () => {
      controller.abort();
      clearInterval(timer);
    };
  }, []);
  return (
    <section
      aria-label={t("service_connectivity_logs")}
      className="card space-y-2"
    >
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold tracking-wide uppercase">
          {t("service_connectivity_logs")}
        </h3>
        <button
          type="button"
          className="btn-secondary text-xs"
          onClick={() => void ask.current(true)}
        >
          {t("status_refresh")}
        </button>
      </div>
      {health.kind === "loading" ? (
        <p role="status">{t("diag_checking")}</p>
      ) : null}
      {health.kind === "unreachable" ? (
        <p role="status">{t("diag_unavailable")}</p>
      ) : null}
      {health.kind === "rows" ? (
        <table className="w-full text-sm">
          <thead>
            <tr>
              <th className="text-left">{t("diag_service")}</th>
              <th className="text-left">{t("diag_status")}</th>
              <th className="text-left">{t("diag_detail")}</th>
            </tr>
          </thead>
          <tbody>
            {health.rows.map((row) => (
              <tr key={row.name} data-status={row.status}>
                <td>{row.name}</td>
                <td>{row.status}</td>
                <td>{row.detail}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </section>
  );
}
