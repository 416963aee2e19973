/**
 * The device's network flag: the browser's online flag at start, then its
 * "online" and "offline" events. One flag for the page, read by every
 * feature that must know whether to try the network.
 */
import { useSyncExternalStore } from "react";

export interface NetworkState {
  online(): boolean;
  /** Called after every change of the flag. */
  subscribe(listener: () => void): () => void;
}

type EventSource = Pick<Window, "addEventListener" | "removeEventListener">;

export function createNetworkState(
  target: EventSource,
  nav: { readonly onLine?: boolean } | undefined,
): NetworkState & { dispose(): void } {
  // A browser that does not say is taken to be online.
  let online = nav?.onLine !== false;
  const listeners = new Set<() => void>();
  const set = (next: boolean) => () => {
    if (online === next) return;
    online = next;
    for (const listener of [...listeners]) listener();
  };
  const goOnline = set(true);
  const goOffline = set(false);
  target.addEventListener("online", goOnline);
  target.addEventListener("offline", goOffline);
  return {
    online: () => online,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispose() {
      target.removeEventListener("online", goOnline);
      target.removeEventListener("offline", goOffline);
      listeners.clear();
    },
  };
}

let shared: NetworkState | null = null;

/** The page's one network flag. */
export function networkState(): NetworkState {
  shared ??= createNetworkState(globalThis as unknown as EventSource, {
    onLine: globalThis.navigator?.onLine,
  });
  return shared;
}

/** The network flag, re-rendering on every change. */
export function useNetworkOnline(
  state: NetworkState = networkState(),
): boolean {
  return useSyncExternalStore(state.subscribe, state.online, state.online);
}
