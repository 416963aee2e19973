import { fill, translate } from "../i18n/translate.ts";

/** Server endpoint that reports the state of each backend service. */
export const HEALTH_PATH = "/api/diagnostics/health";

export type HealthSummary =
  | {
      readonly kind: "reported";
      readonly healthy: number;
      readonly total: number;
    }
  | { readonly kind: "unreachable" };

const UNREACHABLE: HealthSummary = { kind: "unreachable" };

function statusOf(entry: unknown): string | undefined {
  if (typeof entry === "object" && entry !== null && "status" in entry) {
    const { status } = entry;
    return typeof status === "string" ? status : undefined;
  }
  return undefined;
}

/**
 * The health report maps each service's display name to
 * `{status, detail, type}`. Anything else is not a report.
 */
function serviceStatuses(body: unknown): string[] | undefined {
  if (typeof body !== "object" || body === null || Array.isArray(body)) {
    return undefined;
  }
  const statuses = Object.values(body).map(statusOf);
  if (statuses.length === 0 || statuses.some((s) => s === undefined)) {
    return undefined;
  }
  return statuses as string[];
}

/** Summarises a parsed health body; undefined when it reports no services. */
export function summariseHealthBody(body: unknown): HealthSummary | undefined {
  const statuses = serviceStatuses(body);
  if (statuses === undefined) {
    return undefined;
  }
  const healthy = statuses.filter((status) => status === "healthy").length;
  return { kind: "reported", healthy, total: statuses.length };
}

export type FetchLike = (
  input: string,
  init?: RequestInit,
) => Promise<Response>;

/**
 * Asks the server for its health report; anything that is not a report
 * counts as unreachable. Never rejects.
 */
export async function fetchHealthSummary(
  fetchFn: FetchLike = (input, init) => fetch(input, init),
  signal?: AbortSignal,
): Promise<HealthSummary> {
  try {
    const response = await fetchFn(HEALTH_PATH, {
      headers: { Accept: "application/json" },
      cache: "no-store",
      ...(signal ? { signal } : {}),
    });
    const body: unknown = await response.json();
    return summariseHealthBody(body) ?? UNREACHABLE;
  } catch {
    return UNREACHABLE;
  }
}

/** Text for the status line; undefined summary means still checking. */
export function describeHealth(
  summary: HealthSummary | undefined,
  language = "en",
): string {
  if (summary === undefined) return translate("health_checking", language);
  if (summary.kind === "unreachable")
    return translate("health_unreachable", language);
  return fill(
    translate(summary.total === 1 ? "health_one" : "health_many", language),
    { healthy: summary.healthy, total: summary.total },
  );
}
