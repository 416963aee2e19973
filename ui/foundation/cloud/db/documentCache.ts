/**
 * The server's copies this device knows: held in memory for the page and
 * written through to the local store for the next one.
 */
import type { CachedDocument, LocalStore } from "./localStore.ts";
import { parentCollection } from "./paths.ts";
import {
  applyWrite,
  type WireData,
  type WireTimestamp,
  type WireWrite,
} from "./writes.ts";

/** A document as the service sends it. */
export interface WireDocument {
  path: string;
  exists: boolean;
  data?: WireData;
  createTime?: WireTimestamp;
  updateTime?: WireTimestamp;
}

export function cachedFrom(doc: WireDocument): CachedDocument {
  return {
    path: doc.path,
    parent: parentCollection(doc.path),
    exists: doc.exists,
    ...(doc.exists && doc.data ? { data: doc.data } : {}),
    ...(doc.createTime ? { createTime: doc.createTime } : {}),
    ...(doc.updateTime ? { updateTime: doc.updateTime } : {}),
  };
}

const warn = (error: unknown) =>
  console.warn("[Cloud] Local cache write failed:", error);

export class DocumentCache {
  private readonly known = new Map<string, CachedDocument>();

  constructor(private readonly store: LocalStore) {}

  /** Only what this page has already seen (no store read). */
  peek(path: string): CachedDocument | undefined {
    return this.known.get(path);
  }

  async get(path: string): Promise<CachedDocument | undefined> {
    const seen = this.known.get(path);
    if (seen) return seen;
    const stored = await this.store.getDocument(path).catch(() => undefined);
    if (stored && !this.known.has(path)) this.known.set(path, stored);
    return this.known.get(path);
  }

  remember(docs: readonly CachedDocument[]) {
    for (const doc of docs) this.known.set(doc.path, doc);
    this.store.putDocuments(docs).catch(warn);
  }

  async rememberQuery(key: string, docs: readonly CachedDocument[]) {
    this.remember(docs);
    await this.store
      .putQuery({ key, paths: docs.map((d) => d.path) })
      .catch(warn);
  }

  /**
   * The last server result of a query, else every cached document of its
   * collection (the query is then evaluated here); undefined when nothing of
   * the collection is known.
   */
  async queryBase(
    key: string,
    collection: string,
  ): Promise<CachedDocument[] | undefined> {
    const query = await this.store.getQuery(key).catch(() => undefined);
    if (query) {
      const docs = await Promise.all(query.paths.map((p) => this.get(p)));
      return docs.filter((d): d is CachedDocument => d !== undefined);
    }
    const stored = await this.store
      .collectionDocuments(collection)
      .catch(() => []);
    for (const doc of stored)
      if (!this.known.has(doc.path)) this.known.set(doc.path, doc);
    const docs = [...this.known.values()].filter(
      (d) => d.parent === collection,
    );
    return docs.length > 0 ? docs : undefined;
  }

  /** Applies writes the service committed, with its commit time, to the copies. */
  async applyCommitted(writes: readonly WireWrite[], time: WireTimestamp) {
    const changed: CachedDocument[] = [];
    for (const write of writes) {
      const base =
        changed.find((d) => d.path === write.path) ??
        (await this.get(write.path));
      // A merge or update of a copy never seen would cache a partial document.
      if (!base && write.op !== "set" && write.op !== "delete") continue;
      const data = applyWrite(
        base?.exists ? (base.data ?? {}) : null,
        write,
        time,
      );
      if (data === undefined) continue;
      const doc: CachedDocument = {
        path: write.path,
        parent: parentCollection(write.path),
        exists: data !== null,
        ...(data !== null ? { data } : {}),
        ...(data !== null
          ? { createTime: base?.createTime ?? time, updateTime: time }
          : {}),
      };
      const at = changed.findIndex((d) => d.path === write.path);
      if (at >= 0) changed[at] = doc;
      else changed.push(doc);
    }
    this.remember(changed);
  }
}
