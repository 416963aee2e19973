/**
 * Every store that holds per-account state joins this registry, so a change
 * of signed-in account empties all of them at once and a new feature cannot
 * be forgotten in a hand-written list.
 *
 *   const leave = registerAccountReset("conversations", () => store.reset());
 */
export type AccountReset = (nextUserKey: string | null) => void;

const resets = new Map<string, AccountReset>();

/** Joins (or replaces) the reset named `name`; the result leaves again. */
export function registerAccountReset(
  name: string,
  reset: AccountReset,
): () => void {
  resets.set(name, reset);
  return () => {
    if (resets.get(name) === reset) resets.delete(name);
  };
}

/** Names of the stores that take part, in the order they joined. */
export function accountResetNames(): string[] {
  return [...resets.keys()];
}

/**
 * Runs every reset for the new key (null when signed out). One failing reset
 * is logged and does not keep the others from running.
 */
export function resetAccountState(nextUserKey: string | null): void {
  for (const [name, reset] of [...resets]) {
    try {
      reset(nextUserKey);
    } catch (error) {
      console.error(`[Account] Reset of "${name}" failed:`, error);
    }
  }
}
