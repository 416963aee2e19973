/**
 * The client's persistent local state in IndexedDB: the last known server copy
 * of documents, the last result of each query, and the queue of writes not yet
 * committed. Where IndexedDB is missing (or cannot open) the same state lives
 * in memory for the page's lifetime.
 */
import type { WireData, WireTimestamp, WireWrite } from "./writes.ts";

export interface CachedDocument {
  readonly path: string;
  /** Parent collection path (indexed for reads of a whole collection). */
  readonly parent: string;
  readonly exists: boolean;
  readonly data?: WireData;
  readonly createTime?: WireTimestamp;
  readonly updateTime?: WireTimestamp;
}

export interface CachedQuery {
  readonly key: string;
  readonly paths: readonly string[];
}

export interface QueuedBatch {
  readonly id: number;
  /** The account that made the writes; they are sent with its identity only. */
  readonly uid: string | null;
  readonly writes: readonly WireWrite[];
  /**
   * The device's time when the writes were made: their server times read
   * as this until the service commits them (absent in batches stored by
   * older versions).
   */
  readonly localTime?: WireTimestamp;
  /** The batch's key in the journal of writes not yet stored (see unstoredJournal). */
  readonly journalKey?: string | undefined;
}

export interface LocalStore {
  /** Whether what it holds outlives the page. */
  readonly durable: boolean;
  getDocument(path: string): Promise<CachedDocument | undefined>;
  collectionDocuments(collection: string): Promise<CachedDocument[]>;
  putDocuments(documents: readonly CachedDocument[]): Promise<void>;
  getQuery(key: string): Promise<CachedQuery | undefined>;
  putQuery(query: CachedQuery): Promise<void>;
  appendBatch(
    uid: string | null,
    writes: readonly WireWrite[],
    localTime: WireTimestamp,
    journalKey?: string | undefined,
  ): Promise<QueuedBatch>;
  removeBatch(id: number): Promise<void>;
  batches(): Promise<QueuedBatch[]>;
  close(): void;
}

export function memoryStore(): LocalStore {
  const documents = new Map<string, CachedDocument>();
  const queries = new Map<string, CachedQuery>();
  const queue = new Map<number, QueuedBatch>();
  let nextId = 1;
  return {
    durable: false,
    getDocument: async (path) => documents.get(path),
    collectionDocuments: async (collection) =>
      [...documents.values()].filter((d) => d.parent === collection),
    putDocuments: async (docs) => {
      for (const doc of docs) documents.set(doc.path, doc);
    },
    getQuery: async (key) => queries.get(key),
    putQuery: async (query) => {
      queries.set(query.key, query);
    },
    appendBatch: async (uid, writes, localTime, journalKey) => {
      const batch = { id: nextId++, uid, writes, localTime, journalKey };
      queue.set(batch.id, batch);
      return batch;
    },
    removeBatch: async (id) => {
      queue.delete(id);
    },
    batches: async () => [...queue.values()],
    close: () => {},
  };
}

const DOCUMENTS = "documents";
const QUERIES = "queries";
const WRITES = "writes";

const done = <T>(request: IDBRequest<T>): Promise<T> =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

const committed = (transaction: IDBTransaction): Promise<void> =>
  new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error);
  });

function openDatabase(factory: IDBFactory, name: string): Promise<IDBDatabase> {
  const request = factory.open(name, 1);
  request.onupgradeneeded = () => {
    const db = request.result;
    db.createObjectStore(DOCUMENTS, { keyPath: "path" }).createIndex(
      "parent",
      "parent",
    );
    db.createObjectStore(QUERIES, { keyPath: "key" });
    db.createObjectStore(WRITES, { keyPath: "id", autoIncrement: true });
  };
  return done(request);
}

export async function indexedDbStore(
  factory: IDBFactory,
  name: string,
): Promise<LocalStore> {
  const db = await openDatabase(factory, name);
  const read = async <T>(
    store: string,
    run: (s: IDBObjectStore) => IDBRequest<T>,
  ): Promise<T> =>
    done(run(db.transaction(store, "readonly").objectStore(store)));
  const write = async (
    store: string,
    run: (s: IDBObjectStore) => void,
  ): Promise<void> => {
    const transaction = db.transaction(store, "readwrite");
    run(transaction.objectStore(store));
    await committed(transaction);
  };
  return {
    durable: true,
    getDocument: (path) =>
      read<CachedDocument | undefined>(DOCUMENTS, (s) => s.get(path)),
    collectionDocuments: (collection) =>
      read<CachedDocument[]>(DOCUMENTS, (s) =>
        s.index("parent").getAll(collection),
      ),
    putDocuments: (docs) =>
      write(DOCUMENTS, (s) => {
        for (const doc of docs) s.put(doc);
      }),
    getQuery: (key) =>
      read<CachedQuery | undefined>(QUERIES, (s) => s.get(key)),
    putQuery: (query) => write(QUERIES, (s) => s.put(query)),
    appendBatch: async (uid, writes, localTime, journalKey) => {
      const transaction = db.transaction(WRITES, "readwrite");
      const record = { uid, writes, localTime, journalKey };
      const id = done(transaction.objectStore(WRITES).add(record));
      await committed(transaction);
      return { id: (await id) as number, ...record };
    },
    removeBatch: (id) => write(WRITES, (s) => s.delete(id)),
    batches: () => read<QueuedBatch[]>(WRITES, (s) => s.getAll()),
    close: () => db.close(),
  };
}

/** IndexedDB when the page has it, else memory (the cache then lasts one page). */
export async function openLocalStore(
  factory: IDBFactory | undefined,
  name: string,
): Promise<LocalStore> {
  if (!factory) return memoryStore();
  try {
    return await indexedDbStore(factory, name);
  } catch (error) {
    console.warn(
      "[Cloud] Local cache unavailable, keeping it in memory:",
      error,
    );
    return memoryStore();
  }
}
