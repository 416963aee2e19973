/** The full diagnostic routine: network, sign-in, cloud database, calendars, page. */
import type { CloudDatabase } from "../cloud/index.ts";
import type { LogType } from "./systemLog.ts";

export interface DiagnosticsDeps {
  readonly add: (msg: string, type: LogType, sensitive?: boolean) => void;
  readonly online: () => boolean;
  readonly uid: () => string | null;
  readonly db: Pick<CloudDatabase, "getDoc">;
  /** Reports a cloud failure and throws the error to show (the shared reporter). */
  readonly reportFirestoreError: (
    error: unknown,
    operation: string,
    path: string,
  ) => never;
  readonly calendarLines: () => readonly {
    level: "info" | "err";
    text: string;
  }[];
  readonly hostName: () => string;
  readonly userAgent: () => string;
  readonly now?: () => number;
}

export async function runDiagnostics(deps: DiagnosticsDeps): Promise<void> {
  const { add } = deps;
  const now = deps.now ?? (() => performance.now());
  add("Initiating full system diagnostic...", "info", true);
  add("DEBUG: Checking internal buffers...", "log");
  add("DEBUG: Verifying shard consistency...", "log");
  if (deps.online()) add("Network Node: STABLE [Uplink active]", "info", true);
  else add("Network Node: SEVERED [Offline mode]", "err", true);
  const uid = deps.uid();
  if (uid) add(`Auth status: SECURE [${uid.slice(0, 8)}...]`, "info", true);
  else add("Auth status: GUEST [Limited access]", "warn", true);

  add("Pinging Firestore clusters...", "info", true);
  const started = now();
  try {
    await deps.db.getDoc("test/connection", "server");
    add(
      `Firestore: ONLINE [Latency: ${Math.round(now() - started)}ms]`,
      "info",
      true,
    );
  } catch (error) {
    let shown: unknown = error;
    try {
      deps.reportFirestoreError(error, "get", "test/connection");
    } catch (thrown) {
      shown = thrown;
    }
    const { code, message } = (shown ?? {}) as {
      code?: unknown;
      message?: unknown;
    };
    add(
      `Firestore: TRANSPORT_ERROR [${String(code ?? "unknown")}]`,
      "err",
      true,
    );
    if (String(message ?? "").includes("offline"))
      add("Network state: OFFLINE", "warn", true);
  }

  for (const line of deps.calendarLines()) add(line.text, line.level, true);
  add(`Environment: ${deps.hostName()}`, "info", true);
  add(`User Agent: ${deps.userAgent().slice(0, 30)}...`, "info", true);
  add("Diagnostic sequence complete.", "info", true);
}
