/**
 * The prompts opened to the personas with "Ask the Army": such a turn shows
 * their replies instead of its card. Kept in memory for the window only and
 * keyed by prompt text, so it is empty again after a reload.
 */
export interface OpenedToArmy {
  has(prompt: string): boolean;
  add(prompt: string): void;
  remove(prompt: string): void;
  subscribe(listener: () => void): () => void;
  /** Changes with every add or remove (a snapshot for React). */
  version(): number;
}

export function createOpenedToArmy(): OpenedToArmy {
  const prompts = new Set<string>();
  const listeners = new Set<() => void>();
  let version = 0;
  const changed = () => {
    version += 1;
    listeners.forEach((listener) => listener());
  };
  return {
    has: (prompt) => prompts.has(prompt),
    add(prompt) {
      if (prompts.has(prompt)) return;
      prompts.add(prompt);
      changed();
    },
    remove(prompt) {
      if (prompts.delete(prompt)) changed();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    version: () => version,
  };
}
