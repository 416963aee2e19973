/**
 * The three hidden discoveries, remembered on the device in finding order.
 * A new one opens its announcement; finding one again announces nothing.
 */
import {
  LOCAL_KEYS,
  readKey,
  writeKey,
} from "../../foundation/storage/localKeys.ts";

export const DISCOVERIES = [
  "glimmetden_api",
  "nightmare_eye",
  "logo_tacker",
] as const;
export type DiscoveryId = (typeof DISCOVERIES)[number];

/** The line each announcement names its discovery with. */
export const DISCOVERY_LINES: Readonly<Record<DiscoveryId, string>> = {
  glimmetden_api: "THE SERVER'S TRUE NAME (Glimmetden)",
  nightmare_eye: "THE ABYSS DEFIED (Nightmare Switch)",
  logo_tacker: "THE LOGO TACTICIAN (7x Title Taps)",
};

export const isDiscoveryId = (id: string): id is DiscoveryId =>
  (DISCOVERIES as readonly string[]).includes(id);

export interface DiscoveryState {
  readonly found: readonly string[];
  /** The discovery whose announcement is open. */
  readonly announcing: DiscoveryId | null;
}

export class Discoveries {
  private state: DiscoveryState = {
    found: readKey(LOCAL_KEYS.foundEggs),
    announcing: null,
  };
  private readonly listeners = new Set<() => void>();

  readonly get = (): DiscoveryState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Records `id`; returns whether it was new. */
  record(id: string): boolean {
    if (!isDiscoveryId(id) || this.state.found.includes(id)) return false;
    const found = [...this.state.found, id];
    // Exception-free storage: a failed write still counts for this run.
    writeKey(LOCAL_KEYS.foundEggs, found);
    this.set({ found, announcing: id });
    return true;
  }

  closeAnnouncement(): void {
    if (this.state.announcing) this.set({ ...this.state, announcing: null });
  }

  private set(next: DiscoveryState): void {
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }
}
