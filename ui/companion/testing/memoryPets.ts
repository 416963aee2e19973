/**
 * Test helpers for the companions: an in-memory stand-in for the cloud's
 * companion documents that records every write (for counting writes under
 * fake timers, where the real service cannot keep time with the test),
 * a seeded random source and a page whose visibility the test sets.
 */
import type {
  DocumentData,
  QuerySnapshot,
} from "../../foundation/cloud/index.ts";
import type { CompanionPage } from "../companionSession.ts";

export interface RecordedWrite {
  readonly op: "add" | "update" | "delete";
  readonly path: string;
  readonly fields?: DocumentData;
}

export function memoryPets() {
  const docs = new Map<string, DocumentData>();
  const writes: RecordedWrite[] = [];
  const listeners = new Set<() => void>();
  let next = 0;
  let failure: Error | null = null;
  const emitAll = () => listeners.forEach((l) => l());

  const snapshot = (collection: string): QuerySnapshot => {
    const found = [...docs]
      .filter(([path]) => path.startsWith(`${collection}/`))
      .map(([path, data]) => ({
        id: path.slice(collection.length + 1),
        path,
        metadata: { hasPendingWrites: false, fromCache: false },
        exists: () => true,
        data: () => data,
        get: (field: string) => data[field],
      }));
    return {
      docs: found,
      size: found.length,
      empty: found.length === 0,
      metadata: { hasPendingWrites: false, fromCache: false },
    };
  };

  const db = {
    onQuerySnapshot(
      query: { collection: string },
      deliver: (s: QuerySnapshot) => void,
      fail?: (e: Error) => void,
    ) {
      const listener = () => {
        if (failure) fail?.(failure);
        else deliver(snapshot(query.collection));
      };
      listeners.add(listener);
      listener();
      return () => listeners.delete(listener);
    },
    async addDoc(collection: string, data: DocumentData) {
      const path = `${collection}/pet${++next}`;
      writes.push({ op: "add", path, fields: data });
      docs.set(path, { ...data });
      emitAll();
      return path;
    },
    async updateDoc(path: string, fields: DocumentData) {
      writes.push({ op: "update", path, fields });
      const doc = docs.get(path);
      if (!doc)
        throw Object.assign(new Error("No document"), { code: "not-found" });
      docs.set(path, { ...doc, ...fields });
      emitAll();
    },
    async deleteDoc(path: string) {
      writes.push({ op: "delete", path });
      docs.delete(path);
      emitAll();
    },
    batch() {
      const paths: string[] = [];
      const batch = {
        set: () => batch,
        update: () => batch,
        delete(path: string) {
          paths.push(path);
          return batch;
        },
        async commit() {
          for (const path of paths) await db.deleteDoc(path);
        },
      };
      return batch;
    },
  };

  return {
    db,
    docs,
    writes,
    /** Seeds companions without counting them as writes. */
    seed(uid: string, count: number, extra: DocumentData = {}) {
      for (let i = 0; i < count; i++) {
        docs.set(`users/${uid}/pets/seed${i}`, {
          name: `Pet ${i}`,
          type: "cat",
          ...extra,
        });
      }
      emitAll();
    },
    /** The next deliveries fail with `error` (e.g. a quota error). */
    failWith(error: Error) {
      failure = error;
      emitAll();
    },
    /** The stored companions' data. */
    petDocs() {
      return [...docs].filter(([p]) => p.includes("/pets/")).map(([, d]) => d);
    },
    updatesOf(id: string) {
      return writes.filter(
        (w) => w.op === "update" && w.path.endsWith(`/${id}`),
      );
    },
  };
}

/** A small deterministic random source (mulberry32). */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Random values taken in order from `values`, then from `rest`. */
export function scriptedRandom(values: number[], rest = () => 0.99) {
  return () => (values.length > 0 ? values.shift()! : rest());
}

export function testPage(): CompanionPage & { setHidden(on: boolean): void } {
  const events = new EventTarget();
  let hidden = false;
  const listeners = new Set<() => void>();
  return {
    events,
    hidden: () => hidden,
    onVisibilityChange(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    removeLegacyKey: (key) => localStorage.removeItem(key),
    setHidden(on) {
      hidden = on;
      listeners.forEach((l) => l());
    },
  };
}
