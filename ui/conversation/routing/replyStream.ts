/**
 * A reply read as the API service streams it (server-sent events): "delta"
 * events carry the text as it is written, then one "done" (the whole
 * answer's body) or "error" (its error body and status) ends it.
 */
import type { TurnSeat } from "./turnSeat.ts";

/** Who hears a persona's reply as it is written. */
export interface ReplyStreamObserver {
  /** A piece of the reply's text, in order. */
  delta(text: string): void;
  /**
   * The reply broke off after some of it had arrived: that text is the
   * reply, and this is why it stopped.
   */
  broken?(reason: string): void;
  /** Stops the requests of the turn (the Stop button). */
  readonly signal?: AbortSignal;
  /** This persona's place in the turn's one streamed request, when it has several personas. */
  readonly turn?: TurnSeat;
}

/** The stream failed after some of the reply had arrived. */
export class StreamBroken extends Error {
  constructor(
    message: string,
    /** The text that arrived before it broke. */
    readonly partial: string,
  ) {
    super(message);
    this.name = "StreamBroken";
  }
}

export type StreamEnd =
  | { readonly kind: "done"; readonly body: unknown }
  | { readonly kind: "error"; readonly body: unknown }
  | { readonly kind: "cut" };

interface SseEvent {
  event: string;
  data: string;
}

/** Splits text that arrives in pieces into events (LF, CR LF or CR line ends). */
export function sseParser(onEvent: (event: SseEvent) => void) {
  let line = "";
  let afterCr = false;
  let event = "";
  let data: string[] = [];
  const endLine = () => {
    if (line === "") {
      if (data.length > 0 || event !== "")
        onEvent({ event, data: data.join("\n") });
      event = "";
      data = [];
    } else if (!line.startsWith(":")) {
      const colon = line.indexOf(":");
      const name = colon < 0 ? line : line.slice(0, colon);
      let value = colon < 0 ? "" : line.slice(colon + 1);
      if (value.startsWith(" ")) value = value.slice(1);
      if (name === "data") data.push(value);
      else if (name === "event") event = value;
    }
    line = "";
  };
  return {
    push(text: string) {
      let start = 0;
      for (let i = 0; i < text.length; i++) {
        const c = text[i];
        if (c !== "\r" && c !== "\n") continue;
        if (afterCr && c === "\n" && i === start) {
          afterCr = false;
          start = i + 1;
          continue;
        }
        line += text.slice(start, i);
        endLine();
        afterCr = c === "\r";
        start = i + 1;
      }
      if (start < text.length) {
        afterCr = false;
        line += text.slice(start);
      }
    },
  };
}

/**
 * Reads the events of `response`, handing each delta's text to `delta`;
 * resolves with how the stream ended ("cut" when it stopped without its
 * closing event).
 */
export async function readReplyStream(
  response: Response,
  delta: (text: string) => void,
): Promise<StreamEnd> {
  let end: StreamEnd | null = null;
  const parser = sseParser(({ event, data }) => {
    if (end) return;
    let body: unknown;
    try {
      body = JSON.parse(data);
    } catch {
      return;
    }
    if (event === "delta") {
      const text = (body as { text?: unknown } | null)?.text;
      if (typeof text === "string" && text !== "") delta(text);
    } else if (event === "done" || event === "error") {
      end = { kind: event, body };
    }
  });
  const reader = response.body?.getReader();
  if (!reader) return { kind: "cut" };
  const decoder = new TextDecoder();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parser.push(decoder.decode(value, { stream: true }));
      if (end) break;
    }
    parser.push(decoder.decode());
  } finally {
    if (end) void reader.cancel().catch(() => undefined);
    reader.releaseLock();
  }
  return end ?? { kind: "cut" };
}
