/**
 * One POST to a chat endpoint of the API service. Resolves to the reply's
 * `text`; rejects with an error whose message says what the service
 * answered, so the fallback can carry it.
 */
import type { ApiFetch } from "./routingTypes.ts";

/** The failure text of a non-2xx answer. */
export async function routeErrorMessage(
  response: Response,
  defaultText: string,
  log: (line: string, ...details: unknown[]) => void = console.error,
): Promise<string> {
  try {
    const type = response.headers.get("content-type") ?? "";
    if (type.includes("application/json")) {
      const body: unknown = await response.json();
      const error =
        typeof body === "object" && body !== null
          ? (body as Record<string, unknown>).error
          : undefined;
      return typeof error === "string" && error !== "" ? error : defaultText;
    }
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

export async function postChat(
  apiFetch: ApiFetch,
  endpoint: string,
  body: unknown,
  proxyError: (status: number) => string,
  log?: (line: string, ...details: unknown[]) => void,
): Promise<string> {
  const response = await apiFetch(endpoint, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!response.ok) {
    throw new Error(
      await routeErrorMessage(response, proxyError(response.status), log),
    );
  }
  const reply: unknown = await response.json();
  const text =
    typeof reply === "object" && reply !== null
      ? (reply as Record<string, unknown>).text
      : undefined;
  if (typeof text !== "string") throw new MissingReplyText(endpoint);
  return text;
}
