/**
 * Companion writes to the cloud. Love earned by idle affection, petting and
 * feeding is held in memory and written at most once a minute per
 * companion (the first change at once, later ones together at the end of
 * the minute); a drop is written at once with whatever waits; a hidden page
 * writes everything that waits. Writes are updates, never merges, so a
 * companion deleted meanwhile (Leave, release-all, another device) is not
 * recreated as a partial document: the update fails and is only logged.
 */
import type { CloudDatabase } from "../foundation/cloud/index.ts";
import type { Clock } from "./timers.ts";

export const LOVE_WRITE_GAP_MS = 60_000;

export interface PetFields {
  loveLevel?: number;
  isNapping?: boolean;
  x?: number;
  y?: number;
}

export type WritePet = (id: string, fields: PetFields) => void;

/** Sends one companion update; a failure is only logged. */
export function cloudPetWrite(
  db: Pick<CloudDatabase, "updateDoc">,
  uid: () => string | null,
): WritePet {
  return (id, fields) => {
    const owner = uid();
    if (!owner) return;
    db.updateDoc(`users/${owner}/pets/${id}`, { ...fields }).catch(
      (error: unknown) => console.error("Error updating pet doc:", error),
    );
  };
}

interface Slot {
  lastWriteAt: number;
  pending: PetFields | null;
  timer: unknown;
}

export class ThrottledPetWriter {
  private readonly slots = new Map<string, Slot>();

  constructor(
    private readonly write: WritePet,
    private readonly clock: Clock,
    private readonly gapMs = LOVE_WRITE_GAP_MS,
  ) {}

  /** A change that may wait for the companion's next write slot. */
  change(id: string, fields: PetFields): void {
    const slot = this.slot(id);
    slot.pending = { ...slot.pending, ...fields };
    const wait = slot.lastWriteAt + this.gapMs - this.clock.now();
    if (wait <= 0) {
      this.writeSlot(id, slot);
    } else if (slot.timer === undefined) {
      slot.timer = this.clock.set(() => {
        slot.timer = undefined;
        this.writeSlot(id, slot);
      }, wait);
    }
  }

  /** A change the person made by hand (a drop): written at once. */
  writeNow(id: string, fields: PetFields): void {
    const slot = this.slot(id);
    slot.pending = { ...slot.pending, ...fields };
    this.writeSlot(id, slot);
  }

  hasPending(id: string): boolean {
    return this.slots.get(id)?.pending != null;
  }

  /** The page is being hidden: write whatever waits. */
  flushAll(): void {
    for (const [id, slot] of this.slots) {
      if (slot.pending) this.writeSlot(id, slot);
    }
  }

  /** The companion goes away: nothing more is written for it. */
  forget(id: string): void {
    const slot = this.slots.get(id);
    if (slot?.timer !== undefined) this.clock.clear(slot.timer);
    this.slots.delete(id);
  }

  dispose(): void {
    for (const id of [...this.slots.keys()]) this.forget(id);
  }

  private slot(id: string): Slot {
    let slot = this.slots.get(id);
    if (!slot) {
      slot = { lastWriteAt: -Infinity, pending: null, timer: undefined };
      this.slots.set(id, slot);
    }
    return slot;
  }

  private writeSlot(id: string, slot: Slot): void {
    if (slot.timer !== undefined) this.clock.clear(slot.timer);
    slot.timer = undefined;
    const fields = slot.pending;
    slot.pending = null;
    if (!fields) return;
    slot.lastWriteAt = this.clock.now();
    this.write(id, fields);
  }
}
