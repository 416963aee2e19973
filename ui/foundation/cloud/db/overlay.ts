/**
 * Local writes laid over the server's copy. A batch is pending until the
 * service commits it; a committed batch stays laid over any copy older than
 * its commit, so a view never falls back to the state before the write while
 * the confirmed copy is on its way.
 */
import type { CachedDocument } from "./localStore.ts";
import { parentCollection } from "./paths.ts";
import {
  applyWrite,
  type WireData,
  type WireTimestamp,
  type WireWrite,
} from "./writes.ts";

export interface OverlayBatch {
  readonly writes: readonly WireWrite[];
  /** Device time standing in for the commit time until the commit. */
  readonly localTime: WireTimestamp;
  /** Set once committed: the commit's version and time. */
  committed?: { readonly version: number; readonly time: WireTimestamp };
}

export interface DocumentView {
  readonly path: string;
  readonly exists: boolean;
  readonly data: WireData | null;
  readonly hasPendingWrites: boolean;
}

/**
 * The document as this device sees it: `base` (the server's copy as of
 * `baseVersion`, or a cached copy with baseVersion -1) with the local writes
 * on top. Undefined when neither the base nor a write tells anything.
 */
export function viewDocument(
  path: string,
  base: CachedDocument | undefined,
  baseVersion: number,
  batches: readonly OverlayBatch[],
): DocumentView | undefined {
  let known = base !== undefined;
  let data: WireData | null = base?.exists ? (base.data ?? {}) : null;
  let pending = false;
  for (const batch of batches) {
    if (batch.committed && batch.committed.version <= baseVersion) continue;
    const time = batch.committed?.time ?? batch.localTime;
    for (const write of batch.writes) {
      if (write.path !== path) continue;
      const next = applyWrite(data, write, time);
      if (next === undefined) continue;
      data = next;
      known = true;
      if (!batch.committed) pending = true;
    }
  }
  if (!known) return undefined;
  return { path, exists: data !== null, data, hasPendingWrites: pending };
}

/** Paths in `collection` that a write not yet in a copy of `baseVersion` touches. */
export function overlayPaths(
  collection: string,
  baseVersion: number,
  batches: readonly OverlayBatch[],
): Set<string> {
  const paths = new Set<string>();
  for (const batch of batches) {
    if (batch.committed && batch.committed.version <= baseVersion) continue;
    for (const write of batch.writes) {
      if (parentCollection(write.path) === collection) paths.add(write.path);
    }
  }
  return paths;
}
