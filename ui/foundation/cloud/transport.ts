/**
 * JSON over HTTP to the account and document service. Every answer is JSON;
 * failures carry {"error": {"code", "message"}}. A request that never gets an
 * answer (refused, dropped, no network) becomes an UnreachableError so each
 * caller can tell "offline" from a refusal.
 */
import { CloudError, UnreachableError } from "./errors.ts";

export type FetchLike = (
  input: string,
  init?: RequestInit,
) => Promise<Response>;

export interface PostOptions {
  readonly token?: string | null | undefined;
  readonly signal?: AbortSignal | undefined;
}

export interface Transport {
  post<T>(path: string, body: unknown, options?: PostOptions): Promise<T>;
}

const isAbort = (error: unknown): boolean =>
  error instanceof Error && error.name === "AbortError";

interface ErrorEnvelope {
  error?: { code?: unknown; message?: unknown };
}

function failureFrom(status: number, body: unknown): CloudError {
  const error = (body as ErrorEnvelope | null)?.error;
  if (error && typeof error.code === "string") {
    const message =
      typeof error.message === "string" ? error.message : error.code;
    return new CloudError(error.code, message, status);
  }
  // An answer without the envelope comes from something in between (a proxy,
  // a gateway): the service itself was not reached.
  return new UnreachableError(
    `The service is currently unavailable (HTTP ${status}).`,
  );
}

/** `baseUrl` is the service's prefix, e.g. "https://example.test/cloud". */
export function createTransport(
  baseUrl: string,
  fetchImpl: FetchLike = (input, init) => fetch(input, init),
): Transport {
  const base = baseUrl.replace(/\/+$/, "");
  return {
    async post<T>(
      path: string,
      body: unknown,
      options: PostOptions = {},
    ): Promise<T> {
      const headers: Record<string, string> = {
        "Content-Type": "application/json",
      };
      if (options.token) headers["Authorization"] = `Bearer ${options.token}`;
      let response: Response;
      let text: string;
      try {
        response = await fetchImpl(`${base}${path}`, {
          method: "POST",
          headers,
          body: JSON.stringify(body),
          cache: "no-store",
          ...(options.signal ? { signal: options.signal } : {}),
        });
        text = await response.text();
      } catch (error) {
        if (isAbort(error) || options.signal?.aborted) throw error;
        throw new UnreachableError(
          "Could not reach Cloud Firestore backend. The client is offline.",
        );
      }
      let parsed: unknown = null;
      try {
        parsed = text === "" ? null : JSON.parse(text);
      } catch {
        parsed = null;
      }
      if (!response.ok) throw failureFrom(response.status, parsed);
      if (parsed === null || typeof parsed !== "object") {
        throw new UnreachableError(
          "The service is currently unavailable (unreadable answer).",
        );
      }
      return parsed as T;
    },
  };
}
