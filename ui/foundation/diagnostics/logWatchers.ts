/**
 * What the page reports into the system log by itself: start-up lines,
 * uncaught errors, unhandled rejections, some console warnings and errors,
 * and the network going away or coming back. The console hook passes every
 * message on unchanged and never throws.
 */
import type { LogType } from "./systemLog.ts";

export type AddLog = (msg: string, type: LogType, sensitive?: boolean) => void;

export const START_LINES: readonly [string, LogType][] = [
  ["Kernel initialized: GlimmetOS v0.42.0", "info"],
  ["SYSTEM: Hyper-threading enabled", "log"],
  ["SYSTEM: Entropy source: stable", "log"],
  ["Encrypted tunnels established", "info"],
];

const CLOUD_TAG = "@firebase/firestore";
const ERROR_WORDS = [
  "fallback",
  "api key",
  "error generating",
  "quota",
  "429",
  "401",
  "firestore",
  "permission",
  "offline",
];

/** One argument as text; anything that cannot be turned into text gives a tag. */
function argText(arg: unknown): string {
  try {
    if (typeof arg === "string") return arg;
    if (arg instanceof Error) return `${arg.name}: ${arg.message}`;
    if (arg !== null && typeof arg === "object") {
      const seen = new WeakSet<object>();
      return JSON.stringify(arg, (_key, value: unknown) => {
        if (value !== null && typeof value === "object") {
          if (seen.has(value)) return "[circular]";
          seen.add(value);
        }
        return value;
      });
    }
    return String(arg);
  } catch {
    return "[unprintable]";
  }
}

export const joinedText = (args: readonly unknown[]): string =>
  args.map(argText).join(" ");

/** The log line for a console warning, or null when it is not logged. */
export function warningLine(text: string): string | null {
  if (!text.includes(CLOUD_TAG)) return null;
  const after = text.slice(text.lastIndexOf("]") + 1).trim();
  return `SDK: ${after || text}`;
}

/** The log line for a console error, or null when it is not logged. */
export function errorLine(text: string): string | null {
  const lower = text.toLowerCase();
  if (!ERROR_WORDS.some((word) => lower.includes(word))) return null;
  const tail = text
    .slice(text.lastIndexOf(":") + 1)
    .trim()
    .slice(0, 50);
  return `SYS_EVENT: ${tail || "Complex engine failure"}`;
}

type ConsoleLike = Pick<Console, "warn" | "error">;

export interface WatchTargets {
  readonly win: Pick<Window, "addEventListener" | "removeEventListener">;
  readonly console: ConsoleLike;
  /** Sets the network flag the rest of the page reads. */
  readonly onNetwork?: (online: boolean) => void;
}

export function watchPage(add: AddLog, targets: WatchTargets): () => void {
  const { win, console: out } = targets;
  let adding = false;
  const safeAdd: AddLog = (msg, type, sensitive) => {
    if (adding) return;
    adding = true;
    try {
      add(msg, type, sensitive);
    } catch {
      // A failing log must not break the page that logs.
    } finally {
      adding = false;
    }
  };

  const onError = (event: ErrorEvent) =>
    safeAdd(`Uncaught: ${event.message}`, "err", true);
  const onRejection = (event: PromiseRejectionEvent) => {
    const reason = event.reason as { message?: unknown } | null | undefined;
    const message =
      reason && typeof reason.message === "string" && reason.message
        ? reason.message
        : "Promise rejection";
    safeAdd(`Internal Fail: ${message}`, "err", true);
  };
  const onOnline = () => {
    safeAdd("NETWORK_RESTORED: System node reconnected to the web.", "info");
    safeAdd("NETWORK: Uplink re-established", "info");
    targets.onNetwork?.(true);
  };
  const onOffline = () => {
    safeAdd(
      "NETWORK_LOST: Connection severed. Local node isolation active.",
      "warn",
    );
    safeAdd("NETWORK: Connection severed", "err");
    targets.onNetwork?.(false);
  };

  const originalWarn = out.warn;
  const originalError = out.error;
  const hook =
    (
      original: (...args: unknown[]) => void,
      line: (text: string) => string | null,
      type: LogType,
    ) =>
    (...args: unknown[]) => {
      original.apply(out, args);
      if (adding) return;
      try {
        const text = line(joinedText(args));
        if (text) safeAdd(text, type, true);
      } catch {
        // The console hook never throws.
      }
    };
  out.warn = hook(originalWarn, warningLine, "warn");
  out.error = hook(originalError, errorLine, "err");

  win.addEventListener("error", onError as EventListener);
  win.addEventListener("unhandledrejection", onRejection as EventListener);
  win.addEventListener("online", onOnline);
  win.addEventListener("offline", onOffline);
  return () => {
    out.warn = originalWarn;
    out.error = originalError;
    win.removeEventListener("error", onError as EventListener);
    win.removeEventListener("unhandledrejection", onRejection as EventListener);
    win.removeEventListener("online", onOnline);
    win.removeEventListener("offline", onOffline);
  };
}
