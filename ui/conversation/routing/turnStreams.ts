/**
 * Every persona of a turn on one streamed request. A page holds only a few
 * connections to the service at once (six per origin, one of them the
 * cloud's live query), so one stream per persona leaves half of them
 * waiting. Here each persona's streamed chat request takes a seat in the
 * turn's; once every persona has asked or passed (or a moment after the last
 * one did), they go out together as one POST to /api/chat/streams, and each
 * persona gets back a Response of its own that carries its channel's events
 * as its own stream would have: the head with its first event (the error's
 * status when it fails before its first piece), then its events, ending with
 * its done or error event.
 */
import { sseParser } from "./replyStream.ts";
import type { ApiFetch } from "./routingTypes.ts";
import type { TurnSeat } from "./turnSeat.ts";

export const TURN_STREAMS_ENDPOINT = "/api/chat/streams";

/** How long the turn waits for a persona that has not asked yet. */
const GATHER_MS = 50;
/** Well below the 50 MiB the service takes in one request body. */
const MAX_TOGETHER_CHARS = 16 * 1024 * 1024;

export interface TurnStreams {
  seat(): TurnSeat;
}

interface Member {
  readonly id: string;
  readonly path: string;
  readonly init: RequestInit;
  readonly fetch: ApiFetch;
  resolve(response: Response): void;
  reject(error: unknown): void;
}

/** Whether `init` asks for a reply as server-sent events. */
export function asksForStream(init: RequestInit): boolean {
  return (new Headers(init.headers).get("accept") ?? "").includes(
    "text/event-stream",
  );
}

/** The turn's one streamed request when it asks several personas; null for one. */
export function turnStreamsFor(personas: number): TurnStreams | null {
  return personas > 1 ? createTurnStreams(personas) : null;
}

export function createTurnStreams(
  personas: number,
  gatherMs = GATHER_MS,
): TurnStreams {
  let waiting = personas;
  let members: Member[] = [];
  let ids = 0;
  let sent = false;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const flush = () => {
    clearTimeout(timer);
    sent = true;
    const batch = members;
    members = [];
    if (batch.length === 1) alone(batch[0]!);
    else if (batch.length > 1) void together(batch);
  };
  const counted = () => {
    waiting -= 1;
    clearTimeout(timer);
    if (waiting <= 0) flush();
    else timer = setTimeout(flush, gatherMs);
  };

  return {
    seat() {
      let taken = false;
      const take = () => !sent && !taken && (taken = true);
      return {
        open(path, init, fetch) {
          if (typeof init.body !== "string" || !take())
            return fetch(path, init);
          return new Promise<Response>((resolve, reject) => {
            const id = String(ids++);
            members.push({ id, path, init, fetch, resolve, reject });
            counted();
          });
        },
        pass() {
          if (take()) counted();
        },
      };
    },
  };
}

function alone(member: Member): void {
  member.fetch(member.path, member.init).then(member.resolve, member.reject);
}

async function together(batch: readonly Member[]): Promise<void> {
  const first = batch[0]!;
  // Each body is the JSON text its own endpoint would have been sent.
  const channels = batch.map(
    (m) =>
      `{"id":${JSON.stringify(m.id)},"endpoint":${JSON.stringify(m.path)},"body":${m.init.body as string}}`,
  );
  // Bodies that carry a large attachment each go on their own rather than
  // past what the service takes in one request.
  const size = channels.reduce((sum, channel) => sum + channel.length, 0);
  if (size > MAX_TOGETHER_CHARS) {
    batch.forEach(alone);
    return;
  }
  let response: Response;
  try {
    response = await first.fetch(TURN_STREAMS_ENDPOINT, {
      method: "POST",
      headers: {
        "Content-Type": "application/json",
        Accept: "text/event-stream",
      },
      body: `{"channels":[${channels.join(",")}]}`,
      ...(first.init.signal ? { signal: first.init.signal } : {}),
    });
  } catch (error) {
    batch.forEach((m) => m.reject(error));
    return;
  }
  // A service without the endpoint: each persona asks on its own.
  if (response.status === 404) {
    void response.body?.cancel().catch(() => undefined);
    batch.forEach(alone);
    return;
  }
  const type = response.headers.get("content-type") ?? "";
  if (!type.includes("text/event-stream")) {
    // Refused whole (the identity check, a busy service): each persona
    // hears that answer as its own.
    let text: string;
    try {
      text = await response.text();
    } catch (error) {
      batch.forEach((m) => m.reject(error));
      return;
    }
    batch.forEach((m) =>
      m.resolve(
        new Response(text, {
          status: response.status,
          statusText: response.statusText,
          headers: response.headers,
        }),
      ),
    );
    return;
  }
  await fanOut(response, batch);
}

/** One persona's stream, fed with its channel's events. */
function channelStream(member: Member) {
  const encoder = new TextEncoder();
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  const body = new ReadableStream<Uint8Array>({
    start(c) {
      controller = c;
    },
  });
  let headed = false;
  let ended = false;
  const head = (status: number) => {
    if (headed) return;
    headed = true;
    member.resolve(
      new Response(body, {
        status,
        headers: { "Content-Type": "text/event-stream; charset=utf-8" },
      }),
    );
  };
  return {
    event(name: string, data: string) {
      if (ended) return;
      let status = 200;
      if (name === "error" && !headed) {
        try {
          status = Number(JSON.parse(data)?.status) || 200;
        } catch {
          /* kept 200 */
        }
      }
      head(status);
      const lines = data
        .split("\n")
        .map((line) => `data: ${line}\n`)
        .join("");
      controller.enqueue(encoder.encode(`event: ${name}\n${lines}\n`));
      if (name === "done" || name === "error") {
        ended = true;
        controller.close();
      }
    },
    /** The turn's stream ended: a channel still open was cut short. */
    end() {
      if (ended) return;
      ended = true;
      head(200);
      controller.close();
    },
    fail(error: unknown) {
      if (ended) return;
      ended = true;
      if (headed) controller.error(error);
      else member.reject(error);
    },
  };
}

async function fanOut(
  response: Response,
  batch: readonly Member[],
): Promise<void> {
  const channels = new Map(batch.map((m) => [m.id, channelStream(m)]));
  const parser = sseParser(({ event, data }) => {
    let id: unknown;
    try {
      id = (JSON.parse(data) as { id?: unknown } | null)?.id;
    } catch {
      return;
    }
    if (typeof id === "string") channels.get(id)?.event(event, data);
  });
  const reader = response.body?.getReader();
  try {
    if (reader) {
      const decoder = new TextDecoder();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parser.push(decoder.decode(value, { stream: true }));
      }
      parser.push(decoder.decode());
    }
    channels.forEach((channel) => channel.end());
  } catch (error) {
    channels.forEach((channel) => channel.fail(error));
  } finally {
    reader?.releaseLock();
  }
}
