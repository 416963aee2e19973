/** Cloud writes that cannot hang a spinner: bounded, and told apart when they ran out of time. */

export const WRITE_LIMIT_MS = 8_000;

export class TimeLimitError extends Error {
  constructor(ms: number) {
    super(`No answer from the cloud within ${ms / 1000} seconds.`);
    this.name = "TimeLimitError";
  }
}

export function withinTime<T>(
  work: Promise<T>,
  ms = WRITE_LIMIT_MS,
): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new TimeLimitError(ms)), ms);
  });
  return Promise.race([work, limit]).finally(() => clearTimeout(timer));
}
