/**
 * Turns one persona's turn into the text to store as its reply: adds the
 * attachment's text to the prompt, sends the persona's request to its
 * endpoint, and hands any failure to the Gemini fallback. Never throws.
 */
import type { PersonaKey } from "../personas/personaTable.ts";
import type { TurnSettings, UserLocation } from "../prompt/personaSettings.ts";
import { effectivePrompt } from "./effectivePrompt.ts";
import { planRequest, type PersonaTurn } from "./requestPlan.ts";
import { StreamBroken } from "./replyStream.ts";
import { asksForStream } from "./turnStreams.ts";
import { postChat } from "./routeRequest.ts";
import { geminiProxyError, type MessageRoute } from "./routes.ts";
import { runGeminiFallback } from "./runGeminiFallback.ts";
import type { HistoryTurn, Media, RoutingDeps } from "./routingTypes.ts";
import { sendTrace, traceTime, type SendTrace } from "./sendTrace.ts";

export const MALWARE_PROMPT = "SYSTEM ERROR: MALWARE DETECTED";
export const MALWARE_REPLY = "INSTALLED MALWARE! ☠️";

export async function generatePersonaResponse(
  persona: PersonaKey,
  prompt: string,
  history: readonly HistoryTurn[],
  settings: TurnSettings | null | undefined,
  searchEnabled: boolean,
  userLocation: UserLocation | null | undefined,
  email: string | null | undefined,
  media: Media | null | undefined,
  given: RoutingDeps,
): Promise<string> {
  const stream = given.stream;
  const signal = stream?.signal;
  const seat = stream?.turn;
  // Stop ends every request of the turn, the stand-in's too; a streamed
  // reply of a turn with several personas goes out with the others'.
  const deps: RoutingDeps =
    signal || seat
      ? {
          ...given,
          apiFetch: (path, init) => {
            const sent = signal ? { ...init, signal } : init;
            return seat && asksForStream(init)
              ? seat.open(path, sent, given.apiFetch)
              : given.apiFetch(path, sent);
          },
        }
      : given;
  // No streamed request of this persona is coming: the turn's need not wait.
  const asksNoStream = () => seat?.pass();
  const trace = sendTrace(settings?.requestId, deps);
  trace.checkpoint(
    2,
    `generatePersonaResponse() entered for ${persona} (${email ?? "no e-mail"})`,
  );
  if (prompt.includes(MALWARE_PROMPT)) {
    asksNoStream();
    return MALWARE_REPLY;
  }

  const turn: PersonaTurn = {
    persona,
    prompt,
    history,
    settings,
    searchEnabled,
    userLocation,
    media,
  };
  const fallback = (error: unknown) => {
    asksNoStream();
    return runGeminiFallback(
      persona,
      error,
      effectivePrompt(prompt, media),
      history,
      settings,
      searchEnabled,
      userLocation,
      media,
      deps,
    );
  };
  try {
    const plan = planRequest(turn);
    if (plan.kind === "textOnly") return await fallback(new Error(plan.error));
    if (plan.kind === "messages") {
      const { route, body } = plan;
      return await primary(trace, route.step, () =>
        persona === "llama"
          ? tracedLlama(route, body, deps)
          : postChat(
              deps.apiFetch,
              route.endpoint,
              body,
              route.proxyError,
              trace.log,
              stream,
            ),
      );
    }
    const { route, body } = plan;
    const step = `Fetch Gemini API proxy for model ${route.model} (${persona})`;
    const text = await primary(trace, ["16.3", step], () =>
      postChat(
        deps.apiFetch,
        route.endpoint,
        body,
        geminiProxyError,
        trace.log,
        stream,
      ),
    );
    if (text === "") throw new Error(`Empty response from ${persona}`);
    return text;
  } catch (error) {
    // Stopped: nobody waits for this reply, so no stand-in is asked.
    if (signal?.aborted) return "";
    // Part of the reply arrived: it stays, marked as broken off.
    if (error instanceof StreamBroken) {
      stream?.broken?.(error.message);
      return error.partial;
    }
    return fallback(error);
  } finally {
    asksNoStream();
  }
}

async function primary(
  trace: SendTrace,
  [step, description]: readonly [string, string],
  send: () => Promise<string>,
): Promise<string> {
  trace.checkpoint(3, `primary request: ${description}`);
  trace.step(step, description, "START");
  try {
    return await send();
  } finally {
    trace.step(step, description, "END");
    trace.checkpoint(4, `primary request finished: ${description}`);
  }
}

/** The llama request, with the trace block the service's own trace is compared against. */
async function tracedLlama(
  route: MessageRoute,
  body: unknown,
  deps: RoutingDeps,
): Promise<string> {
  const log = deps.log ?? ((line: string) => console.log(line));
  const now = deps.now ?? (() => new Date());
  const head = [
    "===== LLAMA CLIENT TRACE =====",
    `Request address: ${route.endpoint}`,
    `Client time: ${now().toISOString()} (${traceTime(now())})`,
  ];
  let status: number | undefined;
  const watched = (path: string, init: RequestInit) =>
    deps.apiFetch(path, init).then((response) => {
      status = response.status;
      return response;
    });
  try {
    const text = await postChat(
      watched,
      route.endpoint,
      body,
      route.proxyError,
      log,
      deps.stream,
    );
    log([...head, `HTTP status: ${status}`].join("\n"));
    return text;
  } catch (error) {
    const detail =
      status !== undefined
        ? [`HTTP status: ${status}`]
        : error instanceof Error
          ? [
              `Name: ${error.name}`,
              `Message: ${error.message}`,
              `Stack: ${error.stack ?? ""}`,
            ]
          : [`Failure: ${String(error)}`];
    log([...head, ...detail].join("\n"));
    throw error;
  }
}
