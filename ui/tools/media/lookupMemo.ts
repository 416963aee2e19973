/**
 * Each card's look-up runs once per prompt for the window's life: a card
 * drawn again (another conversation and back, Ask the Army and back) shows
 * the remembered answer at once and asks no service. An answer reached past
 * a failed request is not remembered, so the next draw tries again.
 */

/**
 * Runs one outside request: its answer, or undefined when it failed (a
 * network error, a non-success status, an unreadable answer). The failure
 * is logged and marks the look-up as not to be remembered.
 */
export type Attempt = <R>(
  what: string,
  call: () => Promise<R>,
) => Promise<R | undefined>;

export interface LookupMemo<T> {
  /** The remembered answer for this key. */
  known(key: string): T | undefined;
  /** The remembered answer, the running look-up's, or a new look-up's. */
  resolve(key: string, run: (attempt: Attempt) => Promise<T>): Promise<T>;
}

export function createLookupMemo<T>(
  log: (line: string, error: unknown) => void = (line, error) =>
    console.warn(line, error),
  cap = 500,
): LookupMemo<T> {
  const answers = new Map<string, T>();
  const running = new Map<string, Promise<T>>();

  async function lookUp(key: string, run: (attempt: Attempt) => Promise<T>) {
    let failed = false;
    const attempt: Attempt = async (what, call) => {
      try {
        return await call();
      } catch (error) {
        failed = true;
        log(`[API Error] ${what}`, error);
        return undefined;
      }
    };
    const answer = await run(attempt);
    if (!failed) {
      if (answers.size >= cap) answers.delete(answers.keys().next().value!);
      answers.set(key, answer);
    }
    return answer;
  }

  return {
    known: (key) => answers.get(key),
    resolve(key, run) {
      const found = answers.get(key);
      if (found !== undefined) return Promise.resolve(found);
      const pending = running.get(key);
      if (pending) return pending;
      const started = lookUp(key, run).finally(() => running.delete(key));
      running.set(key, started);
      return started;
    },
  };
}
