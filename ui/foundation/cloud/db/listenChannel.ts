/**
 * Every live subscription of the client in one long poll on the service's
 * `/v1/listen`: the request lists each target with the version it last
 * received, and the answer carries every target that changed. So the page
 * holds one listening connection whatever the number of subscriptions, and
 * its other requests never queue behind long polls (a browser opens at most
 * six HTTP/1.1 connections per origin).
 *
 * A subscription that joins while a poll waits restarts the poll at once,
 * so it gets its first result without waiting for someone else's change.
 * One that leaves is simply not asked for again (the last one leaving ends
 * the poll). After a dropped connection the next poll carries the versions
 * held, so the service answers exactly what was missed.
 */
import { CloudError, isCloudError } from "../errors.ts";
import {
  isTransient,
  nextDelay,
  pause,
  signedPost,
  type DbContext,
} from "./context.ts";
import type { WireDocument } from "./documentCache.ts";

/** One target's part of an answer. */
export interface ListenResult {
  readonly version: number;
  readonly document?: WireDocument;
  readonly documents?: WireDocument[];
}

interface WireResult extends Partial<ListenResult> {
  readonly id: string;
  readonly error?: { code?: unknown; message?: unknown };
}

/** What a subscription offers the channel. */
export interface ChannelMember {
  /** The target as the service reads it: {document} or {query}. */
  wireTarget(): unknown;
  /** The version of the last result received; null before the first. */
  since(): number | null;
  accept(result: ListenResult): void;
  /** The service refused this target: the subscription ends with `error`. */
  refuse(error: Error): void;
  /** The service cannot be reached: show what this device knows. */
  offline(): void;
}

export interface ChannelHost {
  readonly context: DbContext;
  /** How long one poll may wait for a change on the service. */
  readonly waitMs: number;
  /** The service answered: a good moment to send queued writes. */
  reachable(): void;
  /** The service could not be reached (after one quick retry). */
  unreachable(): void;
}

const refusal = (error: WireResult["error"]): CloudError => {
  const code = typeof error?.code === "string" ? error.code : "unknown";
  const message = typeof error?.message === "string" ? error.message : code;
  return new CloudError(code, message);
};

export class ListenChannel {
  private readonly members = new Map<string, ChannelMember>();
  private nextId = 1;
  private running = false;
  private restartQueued = false;
  /** Aborts the poll in flight (or the pause before the next one). */
  private current: AbortController | null = null;
  private closed = false;

  constructor(private readonly host: ChannelHost) {}

  /** Adds a subscription; the answer to `leave` removes it again. */
  join(member: ChannelMember): () => void {
    const id = String(this.nextId++);
    this.members.set(id, member);
    this.restartSoon();
    return () => {
      if (!this.members.delete(id)) return;
      if (this.members.size === 0) this.current?.abort();
    };
  }

  close() {
    this.closed = true;
    this.members.clear();
    this.current?.abort();
  }

  // Joins in one turn (a screen opening its subscriptions) make one restart.
  private restartSoon() {
    if (this.restartQueued) return;
    this.restartQueued = true;
    queueMicrotask(() => {
      this.restartQueued = false;
      if (this.running) this.current?.abort();
      else void this.run();
    });
  }

  private async run() {
    this.running = true;
    let delay = 0;
    let failures = 0;
    try {
      while (!this.closed && this.members.size > 0) {
        const asked = [...this.members];
        const abort = new AbortController();
        this.current = abort;
        try {
          const answer = await signedPost<{ results: WireResult[] }>(
            this.host.context,
            "/v1/listen",
            {
              targets: asked.map(([id, member]) => ({
                id,
                target: member.wireTarget(),
                since: member.since(),
              })),
              waitMs: this.host.waitMs,
            },
            abort.signal,
          );
          delay = 0;
          failures = 0;
          this.host.reachable();
          this.deliver(answer.results ?? []);
        } catch (error) {
          // Restarted for a new subscription, or the last one left.
          if (abort.signal.aborted) continue;
          if (isTransient(error)) {
            // A kept-alive connection the service has just closed fails once:
            // try again at once before calling the service unreachable.
            failures += 1;
            if (failures === 1) continue;
            this.host.unreachable();
            for (const [, member] of asked) member.offline();
            delay = nextDelay(this.host.context.retry, delay);
            await pause(delay, abort.signal);
            continue;
          }
          // The whole poll was refused (quota spent, signed out): every
          // subscription it carried ends with that failure.
          const failure =
            isCloudError(error) || error instanceof Error
              ? error
              : new Error(String(error));
          for (const [id, member] of asked) {
            if (this.members.delete(id)) member.refuse(failure);
          }
        } finally {
          if (this.current === abort) this.current = null;
        }
      }
    } finally {
      this.running = false;
    }
  }

  private deliver(results: readonly WireResult[]) {
    for (const result of results) {
      const member = this.members.get(result.id);
      if (!member) continue; // it left while the poll was answered
      if (result.error || typeof result.version !== "number") {
        this.members.delete(result.id);
        member.refuse(refusal(result.error));
        continue;
      }
      member.accept(result as ListenResult);
    }
  }
}
