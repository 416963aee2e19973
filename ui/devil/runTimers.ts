/**
 * The timers of one devil-mode run. Named timers (the drains, the hazard
 * tick) exist at most once each: arming one again replaces it. Everything
 * of a run goes at once when it ends, and every callback also checks that
 * its run is still the current one, so nothing of an ended run can come
 * back.
 */
export interface GameClock {
  now(): number;
  /** `label` names what the timer is for (the loop's name, or "once"). */
  set(run: () => void, ms: number, label?: string): unknown;
  clear(handle: unknown): void;
}

export const browserGameClock: GameClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export type LoopName = "drain" | "hazard" | "stalker" | "boss";

export class RunTimers {
  private run = 0;
  private readonly named = new Map<string, unknown>();
  private readonly once = new Set<unknown>();

  constructor(private readonly clock: GameClock) {}

  /** The current run's id. */
  get current(): number {
    return this.run;
  }

  /** Ends the current run: all its timers are cancelled. */
  nextRun(): void {
    this.run += 1;
    for (const handle of this.named.values()) this.clock.clear(handle);
    for (const handle of this.once) this.clock.clear(handle);
    this.named.clear();
    this.once.clear();
  }

  /** Runs `task` after `ms` when the run is still current. */
  after(ms: number, task: () => void): void {
    const run = this.run;
    const handle = this.clock.set(
      () => {
        this.once.delete(handle);
        if (run === this.run) task();
      },
      ms,
      "once",
    );
    this.once.add(handle);
  }

  /** (Re-)arms the named timer: `task` runs once after `ms`. */
  arm(name: LoopName | string, ms: number, task: () => void): void {
    this.cancel(name);
    const run = this.run;
    const handle = this.clock.set(
      () => {
        if (this.named.get(name) === handle) this.named.delete(name);
        if (run === this.run) task();
      },
      ms,
      name,
    );
    this.named.set(name, handle);
  }

  /** Runs `task` every `ms` under `name` until cancelled. */
  every(name: LoopName, ms: number, task: () => void): void {
    const tick = () => {
      this.arm(name, ms, tick);
      task();
    };
    this.arm(name, ms, tick);
  }

  cancel(name: string): void {
    const handle = this.named.get(name);
    if (handle === undefined) return;
    this.clock.clear(handle);
    this.named.delete(name);
  }

  isArmed(name: string): boolean {
    return this.named.has(name);
  }

  /** How many timers of the run are waiting (named and one-off). */
  get size(): number {
    return this.named.size + this.once.size;
  }
}
