/** What the document layer shares: transport, cache, identity, retry pacing. */
import { isCloudError, isUnreachable } from "../errors.ts";
import type { Transport } from "../transport.ts";
import type { LocalStore } from "./localStore.ts";
import type { UnstoredJournal } from "./unstoredJournal.ts";

export interface RequestIdentity {
  /** The signed-in account, or null. */
  uid(): string | null;
  /** Its identity token (null when signed out); `force` gets a new one. */
  token(force?: boolean): Promise<string | null>;
}

export interface RetryPolicy {
  /** First wait after the service could not be reached; doubles up to maxMs. */
  readonly initialMs: number;
  readonly maxMs: number;
}

export interface DbContext {
  readonly transport: Transport;
  readonly store: LocalStore;
  readonly journal: UnstoredJournal;
  readonly identity: RequestIdentity;
  readonly retry: RetryPolicy;
}

/**
 * A signed request as the current account. A token the service no longer
 * accepts ("unauthenticated") is refreshed once and the request repeated.
 */
export async function signedPost<T>(
  context: DbContext,
  path: string,
  body: unknown,
  signal?: AbortSignal,
): Promise<T> {
  const send = async (force: boolean) =>
    context.transport.post<T>(path, body, {
      token: await context.identity.token(force),
      signal,
    });
  try {
    return await send(false);
  } catch (error) {
    if (isCloudError(error) && error.code === "unauthenticated") {
      return send(true);
    }
    throw error;
  }
}

/**
 * A read: one immediate second try when the first never got an answer (a
 * kept-alive connection the service had just closed fails that way).
 */
export async function signedRead<T>(
  context: DbContext,
  path: string,
  body: unknown,
): Promise<T> {
  try {
    return await signedPost<T>(context, path, body);
  } catch (error) {
    if (!isUnreachable(error)) throw error;
    return signedPost<T>(context, path, body);
  }
}

/** Failures worth trying again later rather than reporting. */
export const isTransient = (error: unknown): boolean =>
  isUnreachable(error) ||
  (isCloudError(error) &&
    (error.code === "unavailable" ||
      error.code === "auth/network-request-failed"));

export const nextDelay = (policy: RetryPolicy, previous: number): number =>
  previous === 0 ? policy.initialMs : Math.min(previous * 2, policy.maxMs);

/** Resolves after `ms`, or at once when `signal` aborts. */
export function pause(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) return resolve();
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      signal.removeEventListener("abort", done);
      resolve();
    }
    signal.addEventListener("abort", done);
  });
}
