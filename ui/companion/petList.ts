/**
 * The live companion list of the signed-in user: `users/{uid}/pets` oldest
 * first. A failing query empties the list and stops; a quota failure says
 * so, as the companions then no longer follow other devices.
 */
import type { CloudDatabase } from "../foundation/cloud/index.ts";
import type { NoticeInput } from "../foundation/notices/notices.ts";
import { petFromSnapshot, type PetRecord } from "./petRecord.ts";

export const PETS_QUOTA_NOTICE: NoticeInput = {
  kind: "error",
  id: "pets-quota-toast",
  text: "Database quota exceeded. Real-time pet state sync stopped.",
};

export function isQuotaError(error: unknown): boolean {
  const text = String((error as Error | undefined)?.message ?? error);
  return (
    text.includes("quota") ||
    text.includes("resource-exhausted") ||
    (error as { code?: unknown } | undefined)?.code === "resource-exhausted"
  );
}

export interface PetListState {
  readonly uid: string | null;
  readonly pets: readonly PetRecord[];
}

const EMPTY: PetListState = { uid: null, pets: [] };

export class PetList {
  private state: PetListState = EMPTY;
  private stopQuery: (() => void) | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly db: Pick<CloudDatabase, "onQuerySnapshot">,
    private readonly notify: (notice: NoticeInput) => void,
  ) {}

  readonly get = (): PetListState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Follows `uid`'s companions (none for null); the same uid is a no-op. */
  follow(uid: string | null): void {
    if (uid === this.state.uid) return;
    this.stop();
    this.set({ uid, pets: [] });
    if (!uid) return;
    let stopped = false;
    const stop = this.db.onQuerySnapshot(
      {
        collection: `users/${uid}/pets`,
        orderBy: { field: "createdAt", direction: "asc" },
      },
      (snapshot) => {
        if (stopped || this.state.uid !== uid) return;
        this.set({ uid, pets: snapshot.docs.map(petFromSnapshot) });
      },
      (error) => {
        if (stopped || this.state.uid !== uid) return;
        console.error("Pets snapshot error:", error);
        this.stop();
        this.set({ uid, pets: [] });
        if (isQuotaError(error)) this.notify(PETS_QUOTA_NOTICE);
      },
    );
    this.stopQuery = () => {
      stopped = true;
      stop();
    };
  }

  stop(): void {
    this.stopQuery?.();
    this.stopQuery = null;
  }

  private set(next: PetListState): void {
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }
}
