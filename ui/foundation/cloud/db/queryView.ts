/**
 * Queries evaluated on this device (equality filters, one ordering, a limit),
 * ordered as the service orders them, so cached and pending documents take
 * the place the confirmed result will give them.
 */
import type { QuerySpec } from "../types.ts";
import { invalidArgument } from "../errors.ts";
import type { CachedDocument } from "./localStore.ts";
import {
  overlayPaths,
  viewDocument,
  type DocumentView,
  type OverlayBatch,
} from "./overlay.ts";
import { collectionPath } from "./paths.ts";
import {
  compareValues,
  fieldValue,
  fromWire,
  toWire,
  valuesEqual,
  type DocumentData,
} from "./values.ts";

/** The query as the service's `query` body. */
export function queryBody(query: QuerySpec): Record<string, unknown> {
  collectionPath(query.collection);
  const body: Record<string, unknown> = { collection: query.collection };
  if (query.where?.length) {
    body["where"] = query.where.map((filter) => ({
      field: filter.field,
      op: "==",
      value: toWire(filter.value),
    }));
  }
  if (query.orderBy) {
    body["orderBy"] = [
      {
        field: query.orderBy.field,
        direction: query.orderBy.direction ?? "asc",
      },
    ];
  }
  if (query.limit !== undefined) {
    if (!Number.isInteger(query.limit) || query.limit <= 0) {
      throw invalidArgument("A query limit must be a positive whole number.");
    }
    body["limit"] = query.limit;
  }
  return body;
}

/** One key per distinct query, for the cache. */
export const queryKey = (query: QuerySpec): string =>
  JSON.stringify(queryBody(query));

const comparePaths = (a: string, b: string): number =>
  a < b ? -1 : a > b ? 1 : 0;

export function evaluateQuery(
  query: QuerySpec,
  candidates: readonly DocumentView[],
): DocumentView[] {
  const filters = (query.where ?? []).map((f) => ({
    field: f.field,
    value: fromWire(toWire(f.value)),
  }));
  const order = query.orderBy;
  const dataOf = (view: DocumentView) =>
    fromWire(view.data ?? {}) as DocumentData;
  let matching = candidates.filter((view) => {
    if (!view.exists) return false;
    const data = dataOf(view);
    const matches = (f: { field: string; value: unknown }) => {
      const value = fieldValue(data, f.field);
      return value !== undefined && valuesEqual(value, f.value);
    };
    if (!filters.every(matches)) return false;
    return !order || fieldValue(data, order.field) !== undefined;
  });
  matching = matching.sort((a, b) => {
    if (order) {
      const c = compareValues(
        fieldValue(dataOf(a), order.field),
        fieldValue(dataOf(b), order.field),
      );
      if (c !== 0) return order.direction === "desc" ? -c : c;
    }
    return comparePaths(a.path, b.path);
  });
  return query.limit !== undefined ? matching.slice(0, query.limit) : matching;
}

/**
 * The query's result on this device: `base` (a server result as of
 * `baseVersion`, or cached copies with -1) with local writes laid over it,
 * including documents those writes bring into the collection.
 */
export function localQueryViews(
  query: QuerySpec,
  base: readonly CachedDocument[],
  baseVersion: number,
  overlay: readonly OverlayBatch[],
  cached: (path: string) => CachedDocument | undefined,
): DocumentView[] {
  const inBase = new Set(base.map((d) => d.path));
  const candidates: DocumentView[] = [];
  for (const doc of base) {
    const view = viewDocument(doc.path, doc, baseVersion, overlay);
    if (view) candidates.push(view);
  }
  for (const path of overlayPaths(query.collection, baseVersion, overlay)) {
    if (inBase.has(path)) continue;
    const view = viewDocument(path, cached(path), -1, overlay);
    if (view) candidates.push(view);
  }
  return evaluateQuery(query, candidates);
}
