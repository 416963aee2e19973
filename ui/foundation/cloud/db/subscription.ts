/**
 * One live subscription to a document or a query, by long polling the
 * service's `/v1/listen`. It delivers the cached copy first, then each
 * confirmed result, with local writes laid on top. After a dropped
 * connection it polls again with the last version it received, so the
 * service answers exactly what was missed; a delivery equal to the previous
 * one is skipped, so nothing is delivered twice. Ending it aborts the
 * request in flight.
 */
import { isCloudError } from "../errors.ts";
import type { QuerySpec } from "../types.ts";
import {
  isTransient,
  nextDelay,
  pause,
  signedPost,
  type DbContext,
} from "./context.ts";
import {
  cachedFrom,
  type DocumentCache,
  type WireDocument,
} from "./documentCache.ts";
import type { CachedDocument } from "./localStore.ts";
import {
  viewDocument,
  type DocumentView,
  type OverlayBatch,
} from "./overlay.ts";
import { parentCollection } from "./paths.ts";
import { localQueryViews, queryBody, queryKey } from "./queryView.ts";
import { viewsKey } from "./snapshots.ts";

export type Target =
  | { readonly kind: "document"; readonly path: string }
  | { readonly kind: "query"; readonly query: QuerySpec };

export interface SubscriptionHost {
  readonly context: DbContext;
  readonly cache: DocumentCache;
  overlay(): readonly OverlayBatch[];
  /** The service answered: a good moment to send queued writes. */
  reachable(): void;
  /** The service could not be reached (after one quick retry). */
  unreachable(): void;
  /** A newer confirmed result arrived: committed writes may be forgotten. */
  caughtUp(): void;
  /** How long one poll may wait for a change on the service. */
  readonly waitMs: number;
}

interface ListenAnswer {
  version: number;
  changed: boolean;
  document?: WireDocument;
  documents?: WireDocument[];
}

export type Delivery = (
  views: readonly DocumentView[] | DocumentView | undefined,
  fromCache: boolean,
) => void;

export class Subscription {
  /** Version of the last server result; -1 until one arrives. */
  version = -1;
  private base: CachedDocument[] | undefined;
  private ready = false;
  private fromCache = true;
  private lastKey: string | null = null;
  private readonly abort = new AbortController();

  constructor(
    private readonly target: Target,
    private readonly host: SubscriptionHost,
    private readonly deliver: Delivery,
    private readonly fail: (error: Error) => void,
  ) {}

  get active(): boolean {
    return !this.abort.signal.aborted;
  }

  start() {
    void this.run();
  }

  stop() {
    this.abort.abort();
  }

  /** Whether this view still needs `batch` laid over its confirmed copy. */
  awaits(batch: OverlayBatch): boolean {
    if (!this.active || !batch.committed) return false;
    if (batch.committed.version <= this.version) return false;
    const target = this.target;
    return batch.writes.some((write) =>
      target.kind === "document"
        ? write.path === target.path
        : parentCollection(write.path) === target.query.collection,
    );
  }

  /** Local writes changed: show them at once. */
  refresh() {
    if (this.ready && this.active) this.emit();
  }

  private async run() {
    await this.loadCache();
    if (!this.active) return;
    if (this.base) {
      this.ready = true;
      this.emit();
    }
    let delay = 0;
    let failures = 0;
    let since: number | null = null;
    while (this.active) {
      try {
        const answer: ListenAnswer = await signedPost<ListenAnswer>(
          this.host.context,
          "/v1/listen",
          { target: this.wireTarget(), since, waitMs: this.host.waitMs },
          this.abort.signal,
        );
        if (!this.active) return;
        delay = 0;
        failures = 0;
        this.host.reachable();
        if (answer.changed) this.accept(answer);
        since = answer.version;
      } catch (error) {
        if (!this.active) return;
        if (isTransient(error)) {
          // A kept-alive connection the service has just closed fails once:
          // try again at once before calling the service unreachable.
          failures += 1;
          if (failures === 1) continue;
          // Offline: show what the cache and local writes know, keep trying.
          this.host.unreachable();
          this.fromCache = true;
          if (!this.ready) {
            this.base ??= [];
            this.ready = true;
            this.emit();
          }
          delay = nextDelay(this.host.context.retry, delay);
          await pause(delay, this.abort.signal);
          continue;
        }
        this.stop();
        this.fail(
          isCloudError(error) || error instanceof Error
            ? error
            : new Error(String(error)),
        );
        return;
      }
    }
  }

  private wireTarget() {
    return this.target.kind === "document"
      ? { document: this.target.path }
      : { query: queryBody(this.target.query) };
  }

  private async loadCache() {
    const { cache } = this.host;
    if (this.target.kind === "document") {
      const doc = await cache.get(this.target.path);
      this.base = doc ? [doc] : undefined;
    } else {
      const { query } = this.target;
      this.base = await cache.queryBase(queryKey(query), query.collection);
    }
  }

  private accept(answer: ListenAnswer) {
    const docs = (
      answer.documents ?? (answer.document ? [answer.document] : [])
    ).map(cachedFrom);
    this.base = docs;
    this.version = answer.version;
    this.fromCache = false;
    this.ready = true;
    if (this.target.kind === "query") {
      void this.host.cache.rememberQuery(queryKey(this.target.query), docs);
    } else {
      this.host.cache.remember(docs);
    }
    this.emit();
    this.host.caughtUp();
  }

  private emit() {
    const overlay = this.host.overlay();
    const base = this.base ?? [];
    let views: DocumentView[] | DocumentView | undefined;
    let key: string;
    if (this.target.kind === "document") {
      const path = this.target.path;
      views = viewDocument(
        path,
        base.find((d) => d.path === path),
        this.version,
        overlay,
      );
      key = viewsKey([views]);
    } else {
      views = localQueryViews(
        this.target.query,
        base,
        this.version,
        overlay,
        (path) => this.host.cache.peek(path),
      );
      key = viewsKey(views);
    }
    if (key === this.lastKey) return;
    this.lastKey = key;
    this.deliver(views, this.fromCache);
  }
}
