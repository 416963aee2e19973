/**
 * One live subscription to a document or a query. It delivers the cached
 * copy first, then each confirmed result, with local writes laid on top; the
 * results come through the client's one long poll (`ListenChannel`). A
 * delivery equal to the previous one is skipped, so nothing is delivered
 * twice. Ending it takes it out of the poll.
 */
import type { QuerySpec } from "../types.ts";
import { cachedFrom, type DocumentCache } from "./documentCache.ts";
import type { ListenChannel, ListenResult } from "./listenChannel.ts";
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
  readonly cache: DocumentCache;
  readonly channel: ListenChannel;
  overlay(): readonly OverlayBatch[];
  /** A newer confirmed result arrived: committed writes may be forgotten. */
  caughtUp(): void;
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
  private stopped = false;
  private leave: (() => void) | null = null;

  constructor(
    private readonly target: Target,
    private readonly host: SubscriptionHost,
    private readonly deliver: Delivery,
    private readonly fail: (error: Error) => void,
  ) {}

  get active(): boolean {
    return !this.stopped;
  }

  start() {
    // Joins at once, so the subscriptions a screen opens together share the
    // poll's one restart; the cached copy shows meanwhile if it comes first.
    this.leave = this.host.channel.join({
      wireTarget: () => this.wireTarget(),
      since: () => (this.version < 0 ? null : this.version),
      accept: (result) => this.accept(result),
      refuse: (error) => {
        this.stop();
        this.fail(error);
      },
      offline: () => this.offline(),
    });
    void this.loadCache().then((cached) => {
      if (!this.active || this.version >= 0 || !cached) return;
      this.base = cached;
      this.ready = true;
      this.emit();
    });
  }

  stop() {
    this.stopped = true;
    this.leave?.();
    this.leave = null;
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

  private wireTarget() {
    return this.target.kind === "document"
      ? { document: this.target.path }
      : { query: queryBody(this.target.query) };
  }

  private async loadCache(): Promise<CachedDocument[] | undefined> {
    const { cache } = this.host;
    if (this.target.kind === "document") {
      const doc = await cache.get(this.target.path);
      return doc ? [doc] : undefined;
    }
    const { query } = this.target;
    return cache.queryBase(queryKey(query), query.collection);
  }

  /** Offline: show what the cache and local writes know, marked as cached. */
  private offline() {
    if (!this.active) return;
    this.fromCache = true;
    if (this.ready) return;
    this.base ??= [];
    this.ready = true;
    this.emit();
  }

  private accept(answer: ListenResult) {
    if (!this.active) return;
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
