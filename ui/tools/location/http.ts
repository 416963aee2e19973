/** JSON over HTTP for the place services the page calls itself. */

export type FetchLike = (url: string, init?: RequestInit) => Promise<Response>;

export const browserFetch: FetchLike = (url, init) => fetch(url, init);

/** A non-success answer: callers turn the status into their own text. */
export class StatusError extends Error {
  constructor(readonly status: number) {
    super(`HTTP ${status}`);
    this.name = "StatusError";
  }
}

export async function getJson(
  fetcher: FetchLike,
  url: string,
  init?: RequestInit,
): Promise<unknown> {
  const response = await fetcher(url, init);
  if (!response.ok) throw new StatusError(response.status);
  return (await response.json()) as unknown;
}

/** "base/path?key=value&..." with every value encoded. */
export function address(
  base: string,
  path: string,
  query: Readonly<Record<string, string | number>>,
): string {
  const search = new URLSearchParams(
    Object.entries(query).map(([k, v]) => [k, String(v)]),
  );
  return `${base.replace(/\/+$/, "")}${path}?${search.toString()}`;
}

/**
 * Spaces the starts of its tasks at least `gapMs` apart, in call order: the
 * one-request-a-second limit Nominatim's usage policy asks of a client.
 */
export function createThrottle(
  gapMs: number,
  now: () => number = Date.now,
  wait: (ms: number) => Promise<void> = (ms) =>
    new Promise((resolve) => setTimeout(resolve, ms)),
) {
  let nextStart = 0;
  return async function throttled<T>(task: () => Promise<T>): Promise<T> {
    const start = Math.max(now(), nextStart);
    nextStart = start + gapMs;
    const delay = start - now();
    if (delay > 0) await wait(delay);
    return task();
  };
}

export const errorMessage = (error: unknown, fallback: string): string =>
  error instanceof Error && error.message ? error.message : fallback;

export const isAbort = (error: unknown): boolean =>
  error instanceof DOMException && error.name === "AbortError";
