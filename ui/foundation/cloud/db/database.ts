/**
 * The document database over the service's `/v1/documents` and `/v1/listen`:
 * reads from the service with the cache as fallback, writes through the
 * queue with latency compensation, live subscriptions.
 */
import {
  CloudError,
  OFFLINE_GET_MESSAGE,
  OFFLINE_QUERY_MESSAGE,
  invalidArgument,
  offlineError,
} from "../errors.ts";
import type {
  CloudDatabase,
  DocumentSnapshot,
  QuerySnapshot,
  QuerySpec,
  ReadSource,
  Unsubscribe,
  WriteBatch,
} from "../types.ts";
import {
  isTransient,
  signedRead,
  type RequestIdentity,
  type RetryPolicy,
  type DbContext,
} from "./context.ts";
import {
  DocumentCache,
  cachedFrom,
  type WireDocument,
} from "./documentCache.ts";
import type { CachedDocument, LocalStore } from "./localStore.ts";
import { viewDocument, type DocumentView } from "./overlay.ts";
import { collectionPath, documentPath, generateDocumentId } from "./paths.ts";
import { localQueryViews, queryBody, queryKey } from "./queryView.ts";
import { documentSnapshot, querySnapshot } from "./snapshots.ts";
import { ListenChannel } from "./listenChannel.ts";
import { Subscription, type Target } from "./subscription.ts";
import { toWire, wireSentinel, type DocumentData } from "./values.ts";
import { noJournal, type UnstoredJournal } from "./unstoredJournal.ts";
import { WriteQueue } from "./writeQueue.ts";
import { deviceTime, type WireData, type WireWrite } from "./writes.ts";
import type { Transport } from "../transport.ts";

export interface DatabaseOptions {
  readonly transport: Transport;
  readonly identity: RequestIdentity;
  readonly openStore: () => Promise<LocalStore>;
  /** Keeps writes from the moment they are made until the store has them. */
  readonly journal?: UnstoredJournal;
  readonly retry: RetryPolicy;
  /** How long one long poll may wait on the service (0–55,000 ms). */
  readonly listenWaitMs: number;
}

const CACHE_MISS_MESSAGE =
  "Failed to get document from cache. (However, this document may exist on the server. Run again without setting 'source' to retrieve it from the server.)";

const closedError = () =>
  new CloudError("failed-precondition", "The client has been closed.");

function wireMap(data: DocumentData, allowDelete: boolean): WireData {
  if (typeof data !== "object" || data === null || Array.isArray(data)) {
    throw invalidArgument("Document data must be an object.");
  }
  const wire = toWire(data) as WireData;
  if (!allowDelete) {
    const hasDelete = (value: unknown): boolean =>
      wireSentinel(value) === "delete" ||
      (typeof value === "object" &&
        value !== null &&
        Object.values(value).some(hasDelete));
    if (hasDelete(wire)) {
      throw invalidArgument(
        "deleteField() can only be used with update() and set() with merge.",
      );
    }
  }
  return wire;
}

export class Database implements CloudDatabase {
  private readonly ready: Promise<void>;
  private context!: DbContext;
  private cache!: DocumentCache;
  private queue!: WriteQueue;
  private channel!: ListenChannel;
  private readonly subscriptions = new Set<Subscription>();
  private refreshQueued = false;
  private closed = false;
  /** What the live queries last learnt of the service; null before they tried. */
  private reachability: boolean | null = null;
  private readonly reachabilityListeners = new Set<
    (reachable: boolean) => void
  >();

  private readonly journal: UnstoredJournal;

  constructor(private readonly options: DatabaseOptions) {
    this.journal = options.journal ?? noJournal;
    this.ready = this.open();
  }

  private async open() {
    const store = await this.options.openStore();
    this.context = {
      transport: this.options.transport,
      store,
      journal: this.journal,
      identity: this.options.identity,
      retry: this.options.retry,
    };
    this.cache = new DocumentCache(store);
    this.queue = new WriteQueue(this.context, {
      changed: () => this.viewsChanged(),
      committed: (writes, time) => this.cache.applyCommitted(writes, time),
    });
    this.channel = new ListenChannel({
      context: this.context,
      waitMs: this.options.listenWaitMs,
      reachable: () => {
        this.setReachable(true);
        this.queue.kick();
      },
      unreachable: () => this.setReachable(false),
    });
    await this.queue.restore();
    if (this.closed) return store.close();
    this.viewsChanged();
    this.queue.kick();
  }

  /**
   * Follows whether the live queries reach the service: called when they
   * lose it and when they get it back (not for every answer).
   */
  onReachabilityChange(listener: (reachable: boolean) => void): Unsubscribe {
    this.reachabilityListeners.add(listener);
    return () => this.reachabilityListeners.delete(listener);
  }

  private setReachable(reachable: boolean) {
    if (this.reachability === reachable) return;
    this.reachability = reachable;
    for (const listener of [...this.reachabilityListeners]) {
      try {
        listener(reachable);
      } catch (error) {
        console.error("[Cloud] A reachability listener failed:", error);
      }
    }
  }

  newDocumentPath(collection: string): string {
    return `${collectionPath(collection)}/${generateDocumentId()}`;
  }

  async getDoc(
    path: string,
    source: ReadSource = "default",
  ): Promise<DocumentSnapshot> {
    documentPath(path);
    await this.ready;
    const local = async () =>
      viewDocument(path, await this.cache.get(path), -1, this.queue.batches);
    if (source === "cache") {
      const view = await local();
      if (!view) throw new CloudError("unavailable", CACHE_MISS_MESSAGE);
      return documentSnapshot(path, view, true);
    }
    let answer: { version: number; document: WireDocument };
    try {
      answer = await signedRead(this.context, "/v1/documents/get", { path });
    } catch (error) {
      if (!isTransient(error)) throw error;
      const view = source === "default" ? await local() : undefined;
      if (!view) throw offlineError(OFFLINE_GET_MESSAGE);
      return documentSnapshot(path, view, true);
    }
    this.queue.kick();
    const doc = cachedFrom(answer.document);
    this.cache.remember([doc]);
    if (source === "server") {
      return documentSnapshot(path, serverView(doc), false);
    }
    return documentSnapshot(
      path,
      viewDocument(path, doc, answer.version, this.queue.batches),
      false,
    );
  }

  async getDocs(
    query: QuerySpec,
    source: ReadSource = "default",
  ): Promise<QuerySnapshot> {
    const body = queryBody(query);
    await this.ready;
    const local = async () => {
      const base = await this.cache.queryBase(
        queryKey(query),
        query.collection,
      );
      const views = this.queryViews(query, base ?? [], -1);
      return base || views.length > 0 ? views : undefined;
    };
    if (source === "cache") {
      return querySnapshot((await local()) ?? [], true);
    }
    let answer: { version: number; documents: WireDocument[] };
    try {
      answer = await signedRead(this.context, "/v1/documents/query", body);
    } catch (error) {
      if (!isTransient(error)) throw error;
      const views = source === "default" ? await local() : undefined;
      if (!views) throw offlineError(OFFLINE_QUERY_MESSAGE);
      return querySnapshot(views, true);
    }
    this.queue.kick();
    const docs = answer.documents.map(cachedFrom);
    await this.cache.rememberQuery(queryKey(query), docs);
    if (source === "server") return querySnapshot(docs.map(serverView), false);
    return querySnapshot(this.queryViews(query, docs, answer.version), false);
  }

  setDoc(path: string, data: DocumentData, options?: { merge?: boolean }) {
    return this.write([setWrite(path, data, options?.merge === true)]);
  }

  updateDoc(path: string, fields: DocumentData) {
    return this.write([updateWrite(path, fields)]);
  }

  deleteDoc(path: string) {
    return this.write([{ op: "delete", path: documentPath(path) }]);
  }

  async addDoc(collection: string, data: DocumentData): Promise<string> {
    const path = this.newDocumentPath(collection);
    // A set under an id chosen here: replaying it after a lost answer is harmless.
    await this.write([setWrite(path, data, false)]);
    return path;
  }

  batch(): WriteBatch {
    const writes: WireWrite[] = [];
    let committed = false;
    const add = (write: WireWrite) => {
      if (committed) {
        throw new CloudError(
          "failed-precondition",
          "A write batch can no longer be used after commit() has been called.",
        );
      }
      writes.push(write);
    };
    const batch: WriteBatch = {
      set(path, data, options) {
        add(setWrite(path, data, options?.merge === true));
        return this;
      },
      update(path, fields) {
        add(updateWrite(path, fields));
        return this;
      },
      delete(path) {
        add({ op: "delete", path: documentPath(path) });
        return this;
      },
      commit: () => {
        if (committed) {
          return Promise.reject(
            new CloudError(
              "failed-precondition",
              "A write batch can no longer be used after commit() has been called.",
            ),
          );
        }
        committed = true;
        return writes.length === 0 ? Promise.resolve() : this.write(writes);
      },
    };
    return batch;
  }

  onDocSnapshot(
    path: string,
    next: (snapshot: DocumentSnapshot) => void,
    error?: (error: Error) => void,
  ): Unsubscribe {
    documentPath(path);
    return this.subscribe(
      { kind: "document", path },
      (view, fromCache) =>
        next(
          documentSnapshot(path, view as DocumentView | undefined, fromCache),
        ),
      error,
    );
  }

  onQuerySnapshot(
    query: QuerySpec,
    next: (snapshot: QuerySnapshot) => void,
    error?: (error: Error) => void,
  ): Unsubscribe {
    queryBody(query);
    return this.subscribe(
      { kind: "query", query },
      (views, fromCache) =>
        next(querySnapshot(views as DocumentView[], fromCache)),
      error,
    );
  }

  async waitForPendingWrites(): Promise<void> {
    await this.ready;
    await this.queue.drained();
  }

  /** The account changed or the network came back: send what waits. */
  resume() {
    void this.ready.then(() => this.queue.kick());
  }

  async close(): Promise<void> {
    this.closed = true;
    for (const subscription of this.subscriptions) subscription.stop();
    this.subscriptions.clear();
    await this.ready.catch(() => {});
    this.channel?.close();
    this.queue?.close();
    this.context?.store.close();
  }

  private async write(writes: WireWrite[]): Promise<void> {
    if (this.closed) throw closedError();
    // Kept before anything is awaited: the page may close at any moment.
    const made = {
      uid: this.options.identity.uid(),
      writes,
      localTime: deviceTime(),
    };
    const key = this.journal.add(made);
    await this.ready;
    if (this.closed) throw closedError(); // the journal keeps it for a later page
    // Sent as the account signed in now: a write of an account that signed
    // out meanwhile is refused rather than kept for its return.
    return this.queue.enqueue({
      key,
      ...made,
      uid: this.options.identity.uid(),
    });
  }

  private queryViews(
    query: QuerySpec,
    base: readonly CachedDocument[],
    version: number,
  ) {
    return localQueryViews(query, base, version, this.queue.batches, (path) =>
      this.cache.peek(path),
    );
  }

  private subscribe(
    target: Target,
    deliver: (
      views: readonly DocumentView[] | DocumentView | undefined,
      fromCache: boolean,
    ) => void,
    error: ((error: Error) => void) | undefined,
  ): Unsubscribe {
    let subscription: Subscription | undefined;
    let ended = false;
    const safely = (run: () => void) => {
      if (ended) return;
      try {
        run();
      } catch (callbackError) {
        console.error("[Cloud] A snapshot listener failed:", callbackError);
      }
    };
    void this.ready.then(() => {
      if (ended || this.closed) return;
      subscription = new Subscription(
        target,
        {
          cache: this.cache,
          channel: this.channel,
          overlay: () => this.queue.batches,
          caughtUp: () => this.forgetCommitted(),
        },
        (views, fromCache) => safely(() => deliver(views, fromCache)),
        (failure) => {
          this.subscriptions.delete(subscription!);
          safely(() =>
            error
              ? error(failure)
              : console.error(
                  "[Cloud] Uncaught error in snapshot listener:",
                  failure,
                ),
          );
        },
      );
      this.subscriptions.add(subscription);
      subscription.start();
    });
    return () => {
      ended = true;
      if (subscription) {
        subscription.stop();
        this.subscriptions.delete(subscription);
      }
    };
  }

  /** Local writes changed: every view shows them, once per turn. */
  private viewsChanged() {
    if (this.refreshQueued) return;
    this.refreshQueued = true;
    queueMicrotask(() => {
      this.refreshQueued = false;
      for (const subscription of this.subscriptions) subscription.refresh();
      this.forgetCommitted();
    });
  }

  private forgetCommitted() {
    this.queue.forgetCommitted((batch) =>
      [...this.subscriptions].some((s) => s.awaits(batch)),
    );
  }
}

const serverView = (doc: CachedDocument): DocumentView => ({
  path: doc.path,
  exists: doc.exists,
  data: doc.exists ? (doc.data ?? {}) : null,
  hasPendingWrites: false,
});

function setWrite(path: string, data: DocumentData, merge: boolean): WireWrite {
  documentPath(path);
  return merge
    ? { op: "merge", path, data: wireMap(data, true) }
    : { op: "set", path, data: wireMap(data, false) };
}

function updateWrite(path: string, fields: DocumentData): WireWrite {
  documentPath(path);
  const entries = Object.entries(fields);
  if (entries.length === 0) {
    throw invalidArgument("An update needs at least one field.");
  }
  const wire: WireData = {};
  for (const [field, value] of entries) {
    if (field.split(".").some((name) => name === "")) {
      throw invalidArgument(`Invalid field path "${field}".`);
    }
    wire[field] = toWire(value);
  }
  return { op: "update", path, fields: wire };
}
