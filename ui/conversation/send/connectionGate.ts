/**
 * Holds the personas' requests while the service cannot be reached: a turn
 * sent offline is shown and stored at once (the cloud client queues its
 * writes), and its requests go out when the connection returns instead of
 * failing into fallback replies.
 */
export interface ConnectionGate {
  /** Resolves at once while online, else when the connection returns. */
  whenOnline(): Promise<void>;
  online(): boolean;
  set(online: boolean): void;
  /** Called each time the connection returns. */
  onReturn(listener: () => void): () => void;
}

export function createConnectionGate(online = true): ConnectionGate {
  let waiting: (() => void)[] = [];
  const returns = new Set<() => void>();
  return {
    whenOnline: () =>
      online
        ? Promise.resolve()
        : new Promise<void>((resolve) => waiting.push(resolve)),
    online: () => online,
    set(next) {
      const returned = next && !online;
      online = next;
      if (!online) return;
      const release = waiting;
      waiting = [];
      release.forEach((resolve) => resolve());
      if (returned) [...returns].forEach((listener) => listener());
    },
    onReturn(listener) {
      returns.add(listener);
      return () => returns.delete(listener);
    },
  };
}
