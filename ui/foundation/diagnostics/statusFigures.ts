/** The simulated status figures of the diagnostics tab, recomputed every 3 seconds. */
export type Load = "Minimal" | "Moderate" | "Sustained" | "High";
export type CoreStatus = "Optimized" | "Recovering" | "Synthesizing";

export interface StatusFigures {
  readonly latency: number;
  readonly load: Load;
  readonly coreStatus: CoreStatus;
  readonly distribution: readonly [number, number, number];
}

export const START_FIGURES: StatusFigures = {
  latency: 42,
  load: "Minimal",
  coreStatus: "Optimized",
  distribution: [40, 35, 25],
};

export const FIGURES_MS = 3_000;

const within = (value: number, low: number, high: number) =>
  Math.min(high, Math.max(low, value));

export function nextFigures(
  previous: StatusFigures,
  facts: { online: boolean; typing: boolean; problemLevel: number },
  random: () => number = Math.random,
): StatusFigures {
  const latency = facts.online
    ? Math.round(within(previous.latency + (random() * 10 - 5), 20, 150))
    : 0;
  const load: Load = facts.typing
    ? random() < 0.5
      ? "High"
      : "Sustained"
    : facts.problemLevel > 2
      ? "Moderate"
      : "Minimal";
  const coreStatus: CoreStatus = facts.typing
    ? "Synthesizing"
    : facts.problemLevel > 3
      ? "Recovering"
      : "Optimized";
  const first = within(previous.distribution[0] + (random() * 4 - 2), 30, 50);
  const second = within(previous.distribution[1] + (random() * 4 - 2), 20, 45);
  return {
    latency,
    load,
    coreStatus,
    distribution: [first, second, 100 - first - second],
  };
}
