/** Read-only snapshots handed to callers, built from document views. */
import type {
  DocumentSnapshot,
  QuerySnapshot,
  SnapshotMetadata,
} from "../types.ts";
import type { DocumentView } from "./overlay.ts";
import { documentId } from "./paths.ts";
import { fieldValue, fromWire, type DocumentData } from "./values.ts";

export function documentSnapshot(
  path: string,
  view: DocumentView | undefined,
  fromCache: boolean,
): DocumentSnapshot {
  const exists = view?.exists === true;
  // Each read decodes afresh, so a caller cannot change the snapshot.
  const decode = (): DocumentData | undefined =>
    exists ? (fromWire(view.data ?? {}) as DocumentData) : undefined;
  const metadata: SnapshotMetadata = {
    hasPendingWrites: view?.hasPendingWrites === true,
    fromCache,
  };
  return {
    id: documentId(path),
    path,
    metadata,
    exists: () => exists,
    data: decode,
    get: (field) => {
      const data = decode();
      return data ? fieldValue(data, field) : undefined;
    },
  };
}

export function querySnapshot(
  views: readonly DocumentView[],
  fromCache: boolean,
): QuerySnapshot {
  const docs = views.map((view) =>
    documentSnapshot(view.path, view, fromCache),
  );
  return {
    docs,
    size: docs.length,
    empty: docs.length === 0,
    metadata: {
      hasPendingWrites: views.some((view) => view.hasPendingWrites),
      fromCache,
    },
  };
}

/** What a listener compares to skip a delivery that changes nothing. */
export const viewsKey = (
  views: readonly (DocumentView | undefined)[],
): string =>
  JSON.stringify(
    views.map((v) =>
      v ? [v.path, v.exists, v.data, v.hasPendingWrites] : null,
    ),
  );
