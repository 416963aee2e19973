/**
 * One POST to a chat endpoint of the API service. Resolves to the reply's
 * `text`; rejects with an error whose message says what the service
 * answered, so the fallback can carry it.
 */
import {
  readReplyStream,
  StreamBroken,
  type ReplyStreamObserver,
} from "./replyStream.ts";
import type { ApiFetch } from "./routingTypes.ts";

/** The failure text of a non-2xx answer. */
export async function routeErrorMessage(
  response: Response,
  defaultText: string,
  log: (line: string, ...details: unknown[]) => void = console.error,
): Promise<string> {
  try {
    const type = response.headers.get("content-type") ?? "";
    if (type.includes("application/json"))
      return errorText(await response.json(), defaultText);
    return (await response.text()).slice(0, 100);
  } catch (error) {
    log("Failed to parse error response", error);
    return defaultText;
  }
}

export class MissingReplyText extends Error {
  constructor(endpoint: string) {
    super(`The answer of ${endpoint} carries no text.`);
    this.name = "MissingReplyText";
  }
}

/** The `error` text of an error body, or the default text. */
function errorText(body: unknown, defaultText: string): string {
  const error =
    typeof body === "object" && body !== null
      ? (body as Record<string, unknown>).error
      : undefined;
  return typeof error === "string" && error !== "" ? error : defaultText;
}

function replyText(reply: unknown, endpoint: string): string {
  const text =
    typeof reply === "object" && reply !== null
      ? (reply as Record<string, unknown>).text
      : undefined;
  if (typeof text !== "string") throw new MissingReplyText(endpoint);
  return text;
}

/**
 * With `stream`, the service is asked for the reply as it is written: each
 * piece goes to the observer, and the whole answer ends it as before. A
 * failure before the first piece rejects like a whole answer's failure; one
 * after it rejects with StreamBroken, carrying the text that arrived.
 */
export async function postChat(
  apiFetch: ApiFetch,
  endpoint: string,
  body: unknown,
  proxyError: (status: number) => string,
  log?: (line: string, ...details: unknown[]) => void,
  stream?: ReplyStreamObserver,
): Promise<string> {
  const response = await apiFetch(endpoint, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      ...(stream ? { Accept: "text/event-stream" } : {}),
    },
    body: JSON.stringify(body),
    ...(stream?.signal ? { signal: stream.signal } : {}),
  });
  const type = response.headers.get("content-type") ?? "";
  if (stream && type.includes("text/event-stream")) {
    let partial = "";
    const end = await readReplyStream(response, (text) => {
      partial += text;
      stream.delta(text);
    });
    if (end.kind === "done") return replyText(end.body, endpoint);
    const status =
      end.kind === "error"
        ? Number((end.body as { status?: unknown } | null)?.status) ||
          response.status
        : response.status;
    const message =
      end.kind === "error"
        ? errorText(end.body, proxyError(status === 200 ? 500 : status))
        : "The reply stopped before its end.";
    if (partial !== "") throw new StreamBroken(message, partial);
    throw new Error(message);
  }
  if (!response.ok) {
    throw new Error(
      await routeErrorMessage(response, proxyError(response.status), log),
    );
  }
  return replyText(await response.json(), endpoint);
}
