/**
 * One ticker for every clock on the page: it runs while at least one clock
 * listens, fires on each whole second, and hands every listener the same
 * instant, so twenty clocks cost one timer and one render pass.
 */
import { createContext, useContext, useSyncExternalStore } from "react";

export interface TickerClock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const browserClock: TickerClock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) =>
    globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface Ticker {
  subscribe(listener: () => void): () => void;
  /** The instant of the last tick (or now, before the first). */
  now(): number;
  /** Listening clocks. */
  size(): number;
}

export function createTicker(clock: TickerClock = browserClock): Ticker {
  const listeners = new Set<() => void>();
  let current = clock.now();
  let timer: unknown = null;

  const schedule = () => {
    // The next whole second, so every clock turns over together.
    timer = clock.setTimeout(tick, 1000 - (clock.now() % 1000));
  };
  function tick() {
    current = clock.now();
    for (const listener of [...listeners]) listener();
    if (listeners.size > 0) schedule();
    else timer = null;
  }

  return {
    subscribe(listener) {
      listeners.add(listener);
      if (timer === null) {
        current = clock.now();
        schedule();
      }
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && timer !== null) {
          clock.clearTimeout(timer);
          timer = null;
        }
      };
    },
    now: () => current,
    size: () => listeners.size,
  };
}

/** The page's one ticker. */
export const secondTicker: Ticker = createTicker();

/** Where clocks find their ticker: the page's, unless a harness provides one. */
export const TickerContext = createContext<Ticker>(secondTicker);

/** The current instant, updated once a second while the component is shown. */
export function useSecond(): number {
  const ticker = useContext(TickerContext);
  return useSyncExternalStore(ticker.subscribe, ticker.now);
}
