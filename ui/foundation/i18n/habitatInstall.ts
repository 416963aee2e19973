/**
 * The simulated installation of a language habitat: progress grows by a
 * random 5–12 every 150 ms through the downloading, installing and
 * restarting phases; 600 ms after reaching 100 the installation completes.
 */
import type { Scheduler } from "../startup/screen.ts";

export const INSTALL_TICK_MS = 150;
export const INSTALL_SETTLE_MS = 600;
const STEP_MIN = 5;
const STEP_MAX = 12;

export type InstallPhase = "downloading" | "installing" | "restarting" | "done";

export function installPhase(progress: number): InstallPhase {
  if (progress < 45) return "downloading";
  if (progress < 85) return "installing";
  if (progress < 100) return "restarting";
  return "done";
}

export interface InstallHandlers {
  onProgress(progress: number, phase: InstallPhase): void;
  onComplete(): void;
}

/** Starts the installation; the returned function cancels it. */
export function startHabitatInstall(
  handlers: InstallHandlers,
  scheduler: Scheduler,
  random: () => number = Math.random,
): () => void {
  let progress = 0;
  let timer: unknown;
  const step = () =>
    STEP_MIN + Math.floor(random() * (STEP_MAX - STEP_MIN + 1));
  const tick = () => {
    progress = Math.min(100, progress + step());
    handlers.onProgress(progress, installPhase(progress));
    timer =
      progress < 100
        ? scheduler.set(tick, INSTALL_TICK_MS)
        : scheduler.set(() => handlers.onComplete(), INSTALL_SETTLE_MS);
  };
  handlers.onProgress(0, "downloading");
  timer = scheduler.set(tick, INSTALL_TICK_MS);
  return () => scheduler.clear(timer);
}
