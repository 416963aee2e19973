/**
 * What every step of the pipeline shares: the resolved dependencies, the
 * workspace state with its listeners, the send guard and the step trace.
 */
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import type { ReportFirestoreError } from "../store/firestoreReport.ts";
import type { PipelineDeps, PipelineSeams } from "./pipelineDeps.ts";
import { createLiveReplies, type LiveReplyWriter } from "./liveReplies.ts";
import { DEFAULT_SEAMS } from "./seams.ts";
import { SendGuard } from "./sendGuard.ts";
import type { SendState } from "./types.ts";

export const INITIAL_SEND_STATE: SendState = {
  composerText: "",
  pendingAttachment: null,
  typing: false,
  generating: false,
  autoTyping: false,
  temporaryMode: false,
  temporaryMessages: [],
  chaosMode: false,
};

type Log = (line: string, ...details: unknown[]) => void;

export interface Runtime {
  readonly deps: PipelineDeps;
  readonly seams: PipelineSeams;
  readonly guard: SendGuard;
  state(): SendState;
  update(
    changes: Partial<SendState> | ((now: SendState) => Partial<SendState>),
  ): void;
  notify(notice: NoticeInput): void;
  report: ReportFirestoreError;
  systemLog(
    level: "info" | "warn" | "err",
    text: string,
    sensitive: boolean,
  ): void;
  log: Log;
  error: Log;
  now(): number;
  random(): number;
  sleep(ms: number): Promise<void>;
  /** "SEND STEP {n} START - {description}" */
  stepStart(step: string, description: string): void;
  /** "SEND STEP {n} END - {description}" */
  stepEnd(step: string, description: string): void;
  /** "SEND STEP {n} END (FAILED) - {description}" with the failure. */
  stepFailed(step: string, description: string, error: unknown): void;
  /** The signed-in account's id now. */
  uid(): string | null;
  subscribe(listener: () => void): () => void;
  /** Replies being written, by message id. */
  readonly live: LiveReplyWriter;
  /** Ends with the next stop: every request a send makes carries it. */
  streamSignal(): AbortSignal;
  /** Stop or account change: ends the requests under way, drops their text. */
  stopStreams(): void;
}

export function createRuntime(deps: PipelineDeps): Runtime {
  let state = INITIAL_SEND_STATE;
  const listeners = new Set<() => void>();
  const log: Log = deps.log ?? ((line, ...rest) => console.log(line, ...rest));
  const error: Log =
    deps.log ?? ((line, ...rest) => console.error(line, ...rest));
  const uid = () => deps.account()?.uid ?? null;
  const live = createLiveReplies();
  let streams = new AbortController();
  return {
    deps,
    seams: { ...DEFAULT_SEAMS, ...deps.seams },
    guard: new SendGuard(uid),
    state: () => state,
    update(changes) {
      const next = typeof changes === "function" ? changes(state) : changes;
      state = { ...state, ...next };
      listeners.forEach((listener) => listener());
    },
    notify: (notice) => deps.notify?.(notice),
    report:
      deps.reportFirestoreError ??
      ((failure) => {
        throw failure;
      }),
    systemLog: (level, text, sensitive) =>
      deps.systemLog
        ? deps.systemLog(level, text, sensitive)
        : log(`[${level}] ${text}`),
    log,
    error,
    now: deps.now ?? Date.now,
    random: deps.random ?? Math.random,
    sleep:
      deps.sleep ?? ((ms) => new Promise((resolve) => setTimeout(resolve, ms))),
    stepStart: (step, description) =>
      log(`SEND STEP ${step} START - ${description}`),
    stepEnd: (step, description) =>
      log(`SEND STEP ${step} END - ${description}`),
    stepFailed: (step, description, failure) =>
      error(`SEND STEP ${step} END (FAILED) - ${description}:`, failure),
    uid,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    live,
    streamSignal: () => streams.signal,
    stopStreams() {
      streams.abort();
      streams = new AbortController();
      live.clearAll();
    },
  };
}

/** Runs a reporter that throws by design; the caller goes on. */
export function reported(report: () => void): void {
  try {
    report();
  } catch {
    /* reported */
  }
}
