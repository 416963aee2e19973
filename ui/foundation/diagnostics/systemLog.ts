/**
 * The in-memory system log: at most 50 entries, newest first, and the
 * problem level (0–5) its entries raise and time lowers again. Nothing of it
 * is stored or sent anywhere.
 */
import { browserScheduler, type Scheduler } from "../startup/screen.ts";

export type LogType = "info" | "warn" | "err" | "log";

export interface LogEntry {
  readonly id: number;
  readonly msg: string;
  readonly type: LogType;
  /** Local time "HH:MM:SS", 24-hour. */
  readonly time: string;
  readonly isSensitive: boolean;
}

export interface SystemLogState {
  readonly entries: readonly LogEntry[];
  readonly problemLevel: number;
}

export const LOG_LIMIT = 50;
export const MAX_LEVEL = 5;
export const DECAY_MS = 15_000;

export interface SystemLog {
  add(msg: string, type?: LogType, sensitive?: boolean): void;
  clear(): void;
  setLevel(level: number): void;
  get(): SystemLogState;
  subscribe(listener: () => void): () => void;
  /** Called each time the level arrives at 5. */
  onAlarm(listener: () => void): () => void;
  dispose(): void;
}

const pad = (n: number) => String(n).padStart(2, "0");
export const clockText = (moment: Date): string =>
  `${pad(moment.getHours())}:${pad(moment.getMinutes())}:${pad(moment.getSeconds())}`;

/** How much an entry raises the level. */
export function levelRise(msg: string, type: LogType): number {
  if (type === "err") return 2;
  if (type === "warn" || msg.includes("FAIL") || msg.includes("RECONNECT"))
    return 1;
  return 0;
}

export function createSystemLog(
  options: { now?: () => Date; scheduler?: Scheduler } = {},
): SystemLog {
  const now = options.now ?? (() => new Date());
  const scheduler = options.scheduler ?? browserScheduler;
  let state: SystemLogState = { entries: [], problemLevel: 0 };
  let counter = 0;
  let decay: unknown = null;
  const listeners = new Set<() => void>();
  const alarms = new Set<() => void>();

  const emit = () => listeners.forEach((listener) => listener());

  const armDecay = () => {
    if (decay !== null || state.problemLevel === 0) return;
    decay = scheduler.set(() => {
      decay = null;
      changeLevel(state.problemLevel - 1);
    }, DECAY_MS);
  };

  function changeLevel(next: number) {
    const level = Math.max(0, Math.min(MAX_LEVEL, Math.round(next)));
    const before = state.problemLevel;
    if (level !== before) {
      state = { ...state, problemLevel: level };
      emit();
      if (level === MAX_LEVEL) alarms.forEach((alarm) => alarm());
    }
    armDecay();
  }

  return {
    add(msg, type = "info", sensitive = false) {
      const entry: LogEntry = {
        id: ++counter,
        msg,
        type,
        time: clockText(now()),
        isSensitive: sensitive,
      };
      state = {
        ...state,
        entries: [entry, ...state.entries].slice(0, LOG_LIMIT),
      };
      emit();
      const rise = levelRise(msg, type);
      if (rise) changeLevel(state.problemLevel + rise);
    },
    clear() {
      state = { ...state, entries: [] };
      emit();
    },
    setLevel: (level) => changeLevel(level),
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    onAlarm(listener) {
      alarms.add(listener);
      return () => alarms.delete(listener);
    },
    dispose() {
      if (decay !== null) scheduler.clear(decay);
      decay = null;
      listeners.clear();
      alarms.clear();
    },
  };
}

let shared: SystemLog | null = null;

/** The page's one log. */
export function systemLog(): SystemLog {
  shared ??= createSystemLog();
  return shared;
}
