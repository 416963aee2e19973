/**
 * The companions of the window: the live list, one controller per drawn
 * companion, the throttled writer, the anger and revolt, and the page's
 * visibility (timers pause while hidden; waiting love is written when the
 * page hides). Adopt, Leave, release-all and the apology live here too.
 */
import {
  serverTimestamp,
  type CloudDatabase,
} from "../foundation/cloud/index.ts";
import type { NoticeInput } from "../foundation/notices/notices.ts";
import { AngerController, raiseWakeSignal } from "./anger.ts";
import type { CompanionAccount } from "./companionAccount.ts";
import { CompanionController } from "./companionController.ts";
import { PetList } from "./petList.ts";
import {
  MAX_COMPANIONS,
  adoptionName,
  randomAdoptionName,
  type PetRecord,
} from "./petRecord.ts";
import { ThrottledPetWriter, cloudPetWrite } from "./petWriter.ts";
import { SPECIES, speciesOf, type SpeciesKey } from "./species.ts";
import { TimerGroup, browserClock, type Clock } from "./timers.ts";
import {
  mirrorToWidget,
  recordVisit,
  type WidgetShell,
} from "./widgetMirror.ts";

export const LEGACY_PETS_KEY = "glimmet_den_pets";

export interface CompanionPage {
  /** Receives the wake-up signal; also where it is raised. */
  readonly events: EventTarget;
  hidden(): boolean;
  /**
   * Calls back on every visibility change, and with `leaving` true when the
   * page is being left (a reload, a closed tab); returns the way out.
   */
  onVisibilityChange(listener: (leaving?: boolean) => void): () => void;
  removeLegacyKey(key: string): void;
}

export interface CompanionSessionOptions {
  readonly account: CompanionAccount;
  readonly db: Pick<
    CloudDatabase,
    "onQuerySnapshot" | "addDoc" | "updateDoc" | "deleteDoc" | "batch"
  >;
  readonly page: CompanionPage;
  readonly notify: (notice: NoticeInput) => void;
  /** Failures of release-all go to the cloud error reporter. */
  readonly reportError?: (
    error: unknown,
    operation: string,
    path: string,
  ) => void;
  readonly clock?: Clock;
  readonly random?: () => number;
  readonly widget?: () => WidgetShell | undefined;
}

export class CompanionSession {
  readonly pets: PetList;
  private readonly writer: ThrottledPetWriter;
  private readonly anger: AngerController;
  private readonly controllers = new Map<string, CompanionController>();
  private shown: readonly CompanionController[] = [];
  private readonly listeners = new Set<() => void>();
  private readonly clock: Clock;
  private readonly random: () => number;
  private scary = false;
  private lastUserKey: string | null | undefined = undefined;
  private readonly stops: (() => void)[] = [];

  constructor(private readonly options: CompanionSessionOptions) {
    this.clock = options.clock ?? browserClock;
    this.random = options.random ?? Math.random;
    const { account, db, page } = options;
    this.pets = new PetList(db, options.notify);
    this.writer = new ThrottledPetWriter(
      cloudPetWrite(db, () => account.uid()),
      this.clock,
    );
    this.anger = new AngerController({
      read: () => account.anger(),
      change: (patch) => account.changeAnger(patch),
      clock: this.clock,
    });
    this.stops.push(
      this.anger.listen(page.events),
      this.pets.subscribe(() => this.reconcile()),
      account.subscribe(() => this.followAccount()),
      page.onVisibilityChange((leaving) => this.followVisibility(leaving)),
    );
    this.followAccount();
  }

  // --- reading -----------------------------------------------------------

  /** The drawn companions, oldest first; a new array only when it changes. */
  readonly companions = (): readonly CompanionController[] => this.shown;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  get scaryMode(): boolean {
    return this.scary;
  }

  // --- actions -----------------------------------------------------------

  /** Adopts a companion of `species` ("random": any of the fourteen). */
  async adopt(typedName: string, species: SpeciesKey | "random") {
    const uid = this.options.account.uid();
    if (!uid || this.pets.get().pets.length >= MAX_COMPANIONS) return;
    const random = species === "random";
    const chosen = random
      ? SPECIES[Math.floor(this.random() * SPECIES.length)]!
      : speciesOf(species);
    const name = random
      ? randomAdoptionName(typedName, chosen)
      : adoptionName(typedName, chosen);
    try {
      await this.options.db.addDoc(`users/${uid}/pets`, {
        name,
        type: chosen.key,
        createdAt: serverTimestamp(),
      });
    } catch (error) {
      console.error("Error adopting pet:", error);
      return;
    }
    this.options.notify({
      kind: "success",
      text: random ? "Adopted a random friend!" : `${name} adopted!`,
    });
  }

  /** "Leave": the companion's timers stop before its document goes. */
  leave(id: string): void {
    const uid = this.options.account.uid();
    if (!uid) return;
    this.drop(id);
    this.options.db
      .deleteDoc(`users/${uid}/pets/${id}`)
      .catch((error: unknown) => console.error("Error deleting pet:", error));
  }

  /** Deletes every companion of the user ("Delete Every Pet"). */
  async releaseAll(): Promise<void> {
    const uid = this.options.account.uid();
    if (!uid) return;
    const ids = this.pets.get().pets.map((pet) => pet.id);
    for (const id of ids) this.drop(id);
    this.options.page.removeLegacyKey(LEGACY_PETS_KEY);
    if (ids.length === 0) return;
    const path = `users/${uid}/pets`;
    try {
      const batch = this.options.db.batch();
      for (const id of ids) batch.delete(`${path}/${id}`);
      await batch.commit();
    } catch (error) {
      console.error("Error releasing pets:", error);
      try {
        this.options.reportError?.(error, "delete", path);
      } catch {
        // reported
      }
    }
  }

  /** Ends the anger and the revolt, and says so. */
  apologise(): void {
    const { account, db } = this.options;
    const uid = account.uid();
    account.changeAnger({
      angerScore: 0,
      isRevoltActive: false,
      showRevoltAlert: false,
    });
    if (uid) {
      db.updateDoc(`users/${uid}`, {
        angerScore: 0,
        showRevoltAlert: false,
        isRevoltActive: false,
        updatedAt: serverTimestamp(),
      }).catch((error: unknown) =>
        console.error("Error saving apology:", error),
      );
    }
    this.options.notify({
      kind: "success",
      text: "Apology accepted. The glimmets are calm now! 💖",
    });
  }

  hideRevoltAlert(): void {
    this.options.account.changeAnger({ showRevoltAlert: false });
  }

  setScaryMode(on: boolean): void {
    if (on === this.scary) return;
    this.scary = on;
    for (const controller of this.controllers.values()) controller.setScary(on);
  }

  dispose(): void {
    for (const stop of this.stops) stop();
    this.pets.stop();
    for (const id of [...this.controllers.keys()]) this.drop(id);
    this.writer.dispose();
    this.anger.dispose();
  }

  // --- keeping up --------------------------------------------------------

  private followAccount(): void {
    const { account } = this.options;
    const key = account.userKey();
    if (key !== this.lastUserKey) {
      this.lastUserKey = key;
      this.anger.reset();
      for (const id of [...this.controllers.keys()]) this.drop(id);
      this.pets.follow(account.uid());
      this.mirror();
      if (account.uid()) this.recordVisit();
    }
    this.anger.sync();
  }

  private followVisibility(leaving = false): void {
    const hidden = this.options.page.hidden();
    if (hidden || leaving) this.writer.flushAll();
    for (const controller of this.controllers.values()) {
      if (hidden) controller.pause();
      else controller.resume();
    }
  }

  private reconcile(): void {
    const { pets } = this.pets.get();
    const present = new Set(pets.map((pet) => pet.id));
    for (const id of [...this.controllers.keys()]) {
      if (!present.has(id)) this.drop(id);
    }
    for (const pet of pets) {
      const existing = this.controllers.get(pet.id);
      if (existing) existing.follow(pet);
      else this.controllers.set(pet.id, this.create(pet));
    }
    const next = pets.map((pet) => this.controllers.get(pet.id)!);
    if (
      next.length !== this.shown.length ||
      next.some((c, i) => c !== this.shown[i])
    ) {
      this.shown = next;
      this.emit();
    }
    this.mirror();
  }

  private create(pet: PetRecord): CompanionController {
    const timers = new TimerGroup(this.clock);
    if (this.options.page.hidden()) timers.pause();
    const id = pet.id;
    return new CompanionController(pet, {
      timers,
      random: this.random,
      scary: () => this.scary,
      store: (fields) => this.writer.change(id, fields),
      storeNow: (fields) => this.writer.writeNow(id, fields),
      loveWaiting: () => this.writer.hasPending(id),
      wake: (cause) =>
        raiseWakeSignal(this.options.page.events, { petId: id, cause }),
      now: () => this.clock.now(),
    });
  }

  /** Stops a companion's timers and forgets its waiting writes. */
  private drop(id: string): void {
    this.controllers.get(id)?.dispose();
    this.controllers.delete(id);
    this.writer.forget(id);
    if (this.shown.some((c) => c.id === id)) {
      this.shown = this.shown.filter((c) => c.id !== id);
      this.emit();
    }
  }

  private mirror(): void {
    const shell = this.options.widget?.();
    if (!shell) return;
    const { uid, pets } = this.pets.get();
    void mirrorToWidget(shell, uid, pets);
  }

  private recordVisit(): void {
    const shell = this.options.widget?.();
    if (shell) void recordVisit(shell, new Date(this.clock.now()));
  }

  private emit(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
