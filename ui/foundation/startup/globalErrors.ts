/** Logs every unhandled rejection and uncaught exception while the application runs. */

export type DangerLog = (label: string, detail: unknown) => void;

export function installGlobalErrorReporting(
  target: Pick<Window, "addEventListener" | "removeEventListener">,
  log: DangerLog = (label, detail) => console.error(label, detail),
): () => void {
  const onRejection = (event: Event) =>
    log(
      "[DANGER] [Uncaught Promise Rejection]:",
      (event as PromiseRejectionEvent).reason,
    );
  const onError = (event: Event) => {
    const error = event as ErrorEvent;
    log("[DANGER] [Synchronous Exception]:", error.error ?? error.message);
  };
  target.addEventListener("unhandledrejection", onRejection);
  target.addEventListener("error", onError);
  return () => {
    target.removeEventListener("unhandledrejection", onRejection);
    target.removeEventListener("error", onError);
  };
}

export interface StateTrace {
  readonly activeChatId: string | null;
  readonly chatsCount: number;
  readonly petsCount: number;
  readonly isGenerating: boolean;
  readonly isTyping: boolean;
  readonly selectedChatsCount: number;
}

export function stateTraceChanged(
  previous: StateTrace | undefined,
  next: StateTrace,
): boolean {
  if (!previous) return true;
  return (Object.keys(next) as (keyof StateTrace)[]).some(
    (k) => previous[k] !== next[k],
  );
}
