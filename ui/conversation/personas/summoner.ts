/**
 * Plays summon animations: which animation each persona's icon shows now,
 * the timer that ends it, and the flash cool-down that swallows a second
 * flash summon within the same second. Views subscribe to the state.
 */
import type { PersonaKey } from "./personaTable.ts";
import { animationDurationMs, chooseAnimation } from "./summonAnimations.ts";

export interface SummonState {
  /** The animation each persona's icon is playing, if any. */
  readonly playing: Readonly<Partial<Record<PersonaKey, string>>>;
  /** Above zero while a flash summon is cooling down (shown as "{n}s"). */
  readonly flashCooldown: number;
}

export interface SummonTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface SummonerOptions {
  preference(persona: PersonaKey): string;
  devilMode(): boolean;
  draw?: () => number;
  timers?: SummonTimers;
}

const FLASH_COOLDOWN_START = 0.1;

const browserTimers: SummonTimers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) =>
    globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (run, ms) => globalThis.setInterval(run, ms),
  clearInterval: (handle) =>
    globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};

export class Summoner {
  private state: SummonState = { playing: {}, flashCooldown: 0 };
  private readonly listeners = new Set<() => void>();
  private readonly endTimers = new Map<PersonaKey, unknown>();
  private cooldownTicker: unknown = undefined;
  private readonly timers: SummonTimers;

  constructor(private readonly options: SummonerOptions) {
    this.timers = options.timers ?? browserTimers;
  }

  getState = (): SummonState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  summon(persona: PersonaKey): void {
    // Checked before the running animation is touched, so an ignored flash
    // summon leaves the current animation to end on its own timer.
    if (persona === "flash") {
      if (this.state.flashCooldown > 0) return;
      this.startFlashCooldown();
    }
    this.cancelEnd(persona);
    const devil = this.options.devilMode();
    const animation = chooseAnimation(
      persona,
      this.options.preference(persona),
      devil,
      this.options.draw,
    );
    this.update({ playing: { ...this.state.playing, [persona]: animation } });
    const handle = this.timers.setTimeout(
      () => {
        this.endTimers.delete(persona);
        const playing = { ...this.state.playing };
        delete playing[persona];
        this.update({ playing });
      },
      animationDurationMs(persona, animation, devil),
    );
    this.endTimers.set(persona, handle);
  }

  dispose(): void {
    for (const handle of this.endTimers.values())
      this.timers.clearTimeout(handle);
    this.endTimers.clear();
    if (this.cooldownTicker !== undefined)
      this.timers.clearInterval(this.cooldownTicker);
    this.cooldownTicker = undefined;
    this.listeners.clear();
  }

  private startFlashCooldown(): void {
    this.update({ flashCooldown: FLASH_COOLDOWN_START });
    this.cooldownTicker = this.timers.setInterval(() => {
      const next = Math.max(0, this.state.flashCooldown - 1);
      if (next === 0) {
        this.timers.clearInterval(this.cooldownTicker);
        this.cooldownTicker = undefined;
      }
      this.update({ flashCooldown: next });
    }, 1_000);
  }

  private cancelEnd(persona: PersonaKey): void {
    const handle = this.endTimers.get(persona);
    if (handle !== undefined) this.timers.clearTimeout(handle);
    this.endTimers.delete(persona);
  }

  private update(change: Partial<SummonState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
}
