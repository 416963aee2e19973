/**
 * One Google Calendar request, sent through the API service's calendar relay
 * and, when the relay cannot carry it, straight to the Calendar API.
 *
 * Only Google's own answer judges an account. The relay answers some
 * failures itself ({"error": "AUTH_REQUIRED"}, a refused target, "Proxy call
 * failed"): those say nothing about the calendar account, so they are
 * logged and the request goes directly instead.
 */
export const REQUEST_TIMEOUT_MS = 20_000;
export const RELAY_PATH = "/api/calendar/proxy";

export interface CalendarRequest {
  readonly url: string;
  readonly method: "GET" | "POST" | "DELETE";
  readonly token: string;
  /** JSON text of a request body. */
  readonly body?: string;
}

export type CalendarAnswer =
  | {
      readonly kind: "answer";
      readonly status: number;
      readonly body: unknown;
    }
  | { readonly kind: "unreachable"; readonly message: string };

export interface TransportDeps {
  /** POST to the relay with the signed-in identity (authorizedApiFetch). */
  relay(init: RequestInit): Promise<Response>;
  /** A request from the page straight to the Calendar API. */
  direct(url: string, init: RequestInit): Promise<Response>;
  log(level: "info" | "warn" | "err", text: string): void;
  readonly timeoutMs?: number;
}

async function readBody(response: Response): Promise<unknown> {
  const text = await response.text();
  if (text === "") return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

/** The relay's own failure text, when the answer is one (Google's error is an object). */
function relayFailure(body: unknown): string | undefined {
  if (typeof body !== "object" || body === null) return undefined;
  const error = (body as Record<string, unknown>)["error"];
  return typeof error === "string" ? error : undefined;
}

const messageOf = (error: unknown): string =>
  error instanceof Error ? error.message : String(error);

export async function sendCalendarRequest(
  request: CalendarRequest,
  deps: TransportDeps,
): Promise<CalendarAnswer> {
  const timeoutMs = deps.timeoutMs ?? REQUEST_TIMEOUT_MS;
  const headers: Record<string, string> = {
    Authorization: `Bearer ${request.token}`,
  };
  if (request.body !== undefined) headers["Content-Type"] = "application/json";

  try {
    const response = await deps.relay({
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        url: request.url,
        method: request.method,
        headers,
        ...(request.body !== undefined ? { body: request.body } : {}),
      }),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const body = await readBody(response);
    const ownFailure = response.ok ? undefined : relayFailure(body);
    if (ownFailure === undefined) {
      return { kind: "answer", status: response.status, body };
    }
    deps.log(
      "warn",
      `CALENDAR_AUTH: Calendar relay could not carry the request (${response.status}): ${ownFailure}. Sending it directly.`,
    );
  } catch (error) {
    deps.log(
      "warn",
      `CALENDAR_AUTH: Calendar relay unreachable: ${messageOf(error)}. Sending it directly.`,
    );
  }

  try {
    const response = await deps.direct(request.url, {
      method: request.method,
      headers,
      ...(request.body !== undefined ? { body: request.body } : {}),
      signal: AbortSignal.timeout(timeoutMs),
    });
    return {
      kind: "answer",
      status: response.status,
      body: await readBody(response),
    };
  } catch (error) {
    return { kind: "unreachable", message: messageOf(error) };
  }
}
