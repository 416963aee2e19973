/**
 * Timers that can be paused as a group: while the page is hidden a
 * companion neither wanders nor naps on, and each timer resumes with the
 * time it had left.
 */
export interface Clock {
  now(): number;
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export const browserClock: Clock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

interface Entry {
  readonly run: () => void;
  due: number;
  remaining: number;
  handle: unknown;
}

export type TimerId = number;

export class TimerGroup {
  private readonly entries = new Map<TimerId, Entry>();
  private nextId = 1;
  private paused = false;

  constructor(private readonly clock: Clock) {}

  /** Runs `run` once after `ms` (counted only while the group is running). */
  after(ms: number, run: () => void): TimerId {
    const id = this.nextId++;
    const entry: Entry = {
      run,
      due: this.clock.now() + ms,
      remaining: ms,
      handle: undefined,
    };
    this.entries.set(id, entry);
    if (!this.paused) this.arm(id, entry);
    return id;
  }

  cancel(id: TimerId | null | undefined): void {
    if (id == null) return;
    const entry = this.entries.get(id);
    if (!entry) return;
    if (entry.handle !== undefined) this.clock.clear(entry.handle);
    this.entries.delete(id);
  }

  pending(id: TimerId | null | undefined): boolean {
    return id != null && this.entries.has(id);
  }

  pause(): void {
    if (this.paused) return;
    this.paused = true;
    const now = this.clock.now();
    for (const entry of this.entries.values()) {
      if (entry.handle !== undefined) this.clock.clear(entry.handle);
      entry.handle = undefined;
      entry.remaining = Math.max(0, entry.due - now);
    }
  }

  resume(): void {
    if (!this.paused) return;
    this.paused = false;
    for (const [id, entry] of this.entries) this.arm(id, entry);
  }

  get isPaused(): boolean {
    return this.paused;
  }

  /** Cancels every timer; the group stays usable. */
  clear(): void {
    for (const entry of this.entries.values()) {
      if (entry.handle !== undefined) this.clock.clear(entry.handle);
    }
    this.entries.clear();
  }

  private arm(id: TimerId, entry: Entry): void {
    entry.due = this.clock.now() + entry.remaining;
    entry.handle = this.clock.set(() => {
      if (this.entries.get(id) !== entry) return;
      this.entries.delete(id);
      entry.run();
    }, entry.remaining);
  }
}
