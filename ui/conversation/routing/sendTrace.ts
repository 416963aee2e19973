/** The console trace of one persona turn: checkpoints and send steps. */
import type { RoutingDeps } from "./routingTypes.ts";

const two = (n: number) => String(n).padStart(2, "0");

/** Local time as 14:03:07.250. */
export function traceTime(date: Date): string {
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}.${String(date.getMilliseconds()).padStart(3, "0")}`;
}

export interface SendTrace {
  checkpoint(n: number, text: string): void;
  step(step: string, description: string, phase: "START" | "END"): void;
  log(line: string, ...details: unknown[]): void;
}

export function sendTrace(
  requestId: string | undefined,
  deps: Pick<RoutingDeps, "log" | "now">,
): SendTrace {
  const write = deps.log ?? ((line, ...rest) => console.log(line, ...rest));
  const now = deps.now ?? (() => new Date());
  const prefix = () => `[${traceTime(now())}] [${requestId ?? "N/A"}]`;
  return {
    checkpoint: (n, text) => write(`${prefix()} [CHECKPOINT ${n}] ${text}`),
    step: (step, description, phase) =>
      write(`SEND STEP ${step} ${phase} - ${description}`),
    log: (line, ...details) => write(line, ...details),
  };
}
