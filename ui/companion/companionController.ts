/**
 * One drawn companion: its view state and its own timers (wander, nap end,
 * idle affection, bubble clearing). The state lives here, not in React, so
 * a tick re-draws this companion alone. Writes go through the throttled
 * writer; nothing is stored that the document already says.
 */
import {
  ANGRY_WAKE,
  FOOD_LOVED,
  FOOD_REFUSED,
  IDLE_AFFECTION,
  IDLE_MOODS,
  NAPPING,
  PETTED,
  SCARY_CRIES,
  SCARY_MUTTERS,
  WAKING,
  WIGGLE_MOOD,
  pick,
} from "./moods.ts";
import type { PetFields } from "./petWriter.ts";
import type { PetRecord } from "./petRecord.ts";
import { speciesOf, type Species } from "./species.ts";
import type { TimerGroup, TimerId } from "./timers.ts";

export const WANDER_MS = 5_000;
export const SCARY_WANDER_MS = 1_000;
export const NAP_MS = 35_000;
export const IDLE_AFFECTION_MS = 20_000;

/** Who ended a nap: the person (touch, tap, drag) or the nap's own end. */
export type WakeCause = "person" | "nap-end";

export interface CompanionView {
  readonly x: number;
  readonly y: number;
  /** A species line's text key, or a text shown as it is. */
  readonly bubble: string | null;
  readonly angry: boolean;
  readonly napping: boolean;
  readonly dragging: boolean;
  readonly petted: boolean;
  readonly love: number;
  readonly wiggle: boolean;
}

export interface CompanionDeps {
  readonly timers: TimerGroup;
  readonly random: () => number;
  readonly scary: () => boolean;
  /** A change that may wait for the companion's write slot. */
  readonly store: (fields: PetFields) => void;
  /** A change written at once (a drop). */
  readonly storeNow: (fields: PetFields) => void;
  /** Whether love waits unwritten in memory. */
  readonly loveWaiting: () => boolean;
  readonly wake: (cause: WakeCause) => void;
  readonly now: () => number;
}

const clamp = (value: number, low: number, high: number) =>
  Math.min(high, Math.max(low, value));

type Known = Pick<PetRecord, "loveLevel" | "isNapping" | "x" | "y">;

export class CompanionController {
  readonly id: string;
  readonly species: Species;
  private view: CompanionView;
  /** The view as of its last change other than a move. */
  private look: CompanionView;
  private readonly listeners = new Set<() => void>();
  /** The last document seen, to notice what another device changed. */
  private record: PetRecord;
  /** What the document holds once the writes asked for land. */
  private known: Known;
  private bubbleTimer: TimerId | null = null;
  private moodTimer: TimerId | null = null;
  /** Ends the petting, or the anger, whatever the bubble does meanwhile. */
  private pettedTimer: TimerId | null = null;
  private angerTimer: TimerId | null = null;
  private napTimer: TimerId | null = null;
  private wanderTimer: TimerId | null = null;
  private idleTimer: TimerId | null = null;
  private disposed = false;

  constructor(
    record: PetRecord,
    private readonly deps: CompanionDeps,
  ) {
    this.id = record.id;
    this.species = speciesOf(record.type);
    this.record = record;
    this.known = pickKnown(record);
    const random = deps.random;
    this.view = {
      x: record.x ?? 20 + random() * 50,
      y: record.y ?? 20 + random() * 50,
      bubble: record.isNapping ? NAPPING : null,
      angry: false,
      napping: record.isNapping,
      dragging: false,
      petted: false,
      love: record.loveLevel,
      wiggle: false,
    };
    this.look = this.view;
    if (record.isNapping) this.armNap();
    if (deps.scary()) this.setScary(true);
    this.armWander();
    this.armIdle();
  }

  // --- reading -----------------------------------------------------------

  readonly getView = (): CompanionView => this.view;

  /**
   * The view, renewed only when something other than the position changes:
   * a moving companion need not be drawn again, only moved. Its x and y may
   * be stale; read those from `getView`.
   */
  readonly getLook = (): CompanionView => this.look;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  get name(): string {
    return this.record.name;
  }

  // --- the document ------------------------------------------------------

  /** The live query delivered this companion's document again. */
  follow(next: PetRecord): void {
    const previous = this.record;
    this.record = next;
    const patch: { -readonly [K in keyof CompanionView]?: CompanionView[K] } =
      {};
    if (next.loveLevel !== previous.loveLevel) {
      patch.love = this.deps.loveWaiting()
        ? Math.max(next.loveLevel, this.view.love)
        : next.loveLevel;
      this.known = { ...this.known, loveLevel: next.loveLevel };
    }
    if (
      (next.x !== previous.x || next.y !== previous.y) &&
      next.x !== undefined &&
      next.y !== undefined
    ) {
      this.known = { ...this.known, x: next.x, y: next.y };
      if (!this.view.dragging) {
        patch.x = next.x;
        patch.y = next.y;
      }
    }
    if (next.isNapping !== previous.isNapping) {
      this.known = { ...this.known, isNapping: next.isNapping };
      if (next.isNapping && !this.view.napping) {
        patch.napping = true;
        patch.bubble = NAPPING;
        this.armNap();
      } else if (!next.isNapping && this.view.napping) {
        this.endNapQuietly();
        patch.napping = false;
        if (this.view.bubble === NAPPING) patch.bubble = null;
      }
    }
    this.update(patch);
  }

  // --- what the person does ----------------------------------------------

  /** A tap or touch on the companion itself. */
  tap(): void {
    if (this.disposed) return;
    if (this.view.napping) return this.wakeAngrily();
    if (this.view.petted) return;
    this.say(pick(this.species.lines, this.deps.random));
  }

  /** Returns false when the companion cannot be picked up (being petted). */
  startDrag(): boolean {
    if (this.disposed || this.view.petted) return false;
    this.update({ dragging: true });
    if (this.view.napping) this.wakeAngrily();
    else this.say(pick(this.species.lines, this.deps.random));
    return true;
  }

  /** Dropped after moving by (dx, dy) percent of the window. */
  drop(dxPercent: number, dyPercent: number): void {
    if (this.disposed || !this.view.dragging) return;
    const x = clamp(this.view.x + dxPercent, 15, 75);
    const y = clamp(this.view.y + dyPercent, 20, 70);
    this.update({ dragging: false, x, y });
    this.known = { ...this.known, x, y };
    this.deps.storeNow({ x, y });
    this.say(this.view.bubble, 2_000);
  }

  pet(): void {
    if (this.disposed) return;
    this.endNapQuietly();
    this.cancelMood();
    this.update({ petted: true, napping: false, love: this.view.love + 1 });
    this.storeLove();
    this.say(PETTED, 3_000);
    this.deps.timers.cancel(this.pettedTimer);
    this.pettedTimer = this.deps.timers.after(3_000, () => {
      this.pettedTimer = null;
      this.update({ petted: false });
    });
  }

  feed(): void {
    if (this.disposed) return;
    this.endNapQuietly();
    this.update({ napping: false });
    if (this.deps.random() < 0.2) {
      this.storeChanged({ isNapping: false }, false);
      this.say(FOOD_REFUSED, 4_000);
      this.angerFor(4_000);
      return;
    }
    this.update({ love: this.view.love + 2 });
    this.storeLove();
    this.say(FOOD_LOVED, 3_000);
  }

  // --- scary mode and the page -------------------------------------------

  setScary(on: boolean): void {
    this.cancelMood();
    if (on) {
      this.say(pick(SCARY_CRIES, this.deps.random), null);
      this.update({ angry: true });
    } else {
      this.say(null, null);
      this.update({ angry: false });
    }
    // The wander pace changes with the mode.
    this.armWander();
  }

  pause(): void {
    this.deps.timers.pause();
  }

  resume(): void {
    this.deps.timers.resume();
  }

  /** Stops every timer; called before the companion's document is deleted. */
  dispose(): void {
    this.disposed = true;
    this.deps.timers.clear();
    this.listeners.clear();
  }

  // --- timers ------------------------------------------------------------

  private armWander(): void {
    const { timers, scary, now } = this.deps;
    timers.cancel(this.wanderTimer);
    // In scary mode every companion twitches on the same beat of the
    // second: one redraw of the page for all of them, not one each.
    const wait = scary()
      ? SCARY_WANDER_MS - (now() % SCARY_WANDER_MS)
      : WANDER_MS;
    this.wanderTimer = timers.after(wait, () => {
      this.wanderTimer = null;
      this.wander();
      if (!this.disposed) this.armWander();
    });
  }

  private armIdle(): void {
    this.idleTimer = this.deps.timers.after(IDLE_AFFECTION_MS, () => {
      this.idleTimer = null;
      this.idleAffection();
      if (!this.disposed) this.armIdle();
    });
  }

  private armNap(): void {
    this.deps.timers.cancel(this.napTimer);
    this.napTimer = this.deps.timers.after(NAP_MS, () => {
      this.napTimer = null;
      this.napEnds();
    });
  }

  private wander(): void {
    const { view } = this;
    if (view.napping || view.dragging || view.petted) return;
    const { random, scary } = this.deps;
    const reach = scary() ? 30 : 15;
    const step = () => (random() * 2 - 1) * reach;
    this.update({
      x: clamp(view.x + step(), 10, 85),
      y: clamp(view.y + step(), 15, 80),
    });
    if (random() >= 0.2) return;
    if (scary()) {
      this.say(pick(SCARY_MUTTERS, random), 1_000);
    } else if (random() < 0.1) {
      this.cancelMood();
      this.update({ napping: true });
      this.say(NAPPING, null);
      this.armNap();
    } else {
      const mood = pick(IDLE_MOODS, random);
      this.say(mood, 3_000);
      if (mood === WIGGLE_MOOD) {
        this.update({ wiggle: true });
        this.moodTimer = this.deps.timers.after(3_000, () => {
          this.moodTimer = null;
          this.update({ wiggle: false });
        });
      }
    }
  }

  private idleAffection(): void {
    const { random } = this.deps;
    if (random() >= 0.3) return;
    // Affection ends a nap; its timer goes too, or it would wake it twice.
    this.endNapQuietly();
    this.update({ napping: false, love: this.view.love + 1 });
    this.storeLove();
    this.say(IDLE_AFFECTION[random() < 0.5 ? 0 : 1], 3_000);
  }

  private napEnds(): void {
    if (!this.view.napping) return;
    this.update({ napping: false });
    this.storeChanged({ isNapping: false }, false);
    this.deps.wake("nap-end");
    this.say(WAKING, 3_000);
  }

  private wakeAngrily(): void {
    this.endNapQuietly();
    this.update({ napping: false });
    this.storeChanged({ isNapping: false }, false);
    this.deps.wake("person");
    this.say(ANGRY_WAKE, 4_000);
    this.angerFor(4_000);
  }

  /** Ends a nap without its own wake-up: its timer is cancelled. */
  private endNapQuietly(): void {
    this.deps.timers.cancel(this.napTimer);
    this.napTimer = null;
  }

  /** Angry for `ms`; scary mode keeps it angry after that. */
  private angerFor(ms: number): void {
    this.update({ angry: true });
    this.deps.timers.cancel(this.angerTimer);
    this.angerTimer = this.deps.timers.after(ms, () => {
      this.angerTimer = null;
      if (!this.deps.scary()) this.update({ angry: false });
    });
  }

  private cancelMood(): void {
    this.deps.timers.cancel(this.moodTimer);
    this.moodTimer = null;
    if (this.view.wiggle) this.update({ wiggle: false });
  }

  /** Shows `text`; `ms` null keeps it until replaced, a number clears it then. */
  private say(text: string | null, ms: number | null = null): void {
    this.deps.timers.cancel(this.bubbleTimer);
    this.bubbleTimer = null;
    this.update({ bubble: text });
    if (ms === null) return;
    this.bubbleTimer = this.deps.timers.after(ms, () => {
      this.bubbleTimer = null;
      this.update({ bubble: null });
    });
  }

  private storeLove(): void {
    this.storeChanged({ loveLevel: this.view.love, isNapping: false }, false);
  }

  /** Stores the fields that differ from what the document will hold. */
  private storeChanged(fields: PetFields, now: boolean): void {
    const changed: PetFields = {};
    if (
      fields.loveLevel !== undefined &&
      fields.loveLevel !== this.known.loveLevel
    )
      changed.loveLevel = fields.loveLevel;
    if (
      fields.isNapping !== undefined &&
      fields.isNapping !== this.known.isNapping
    )
      changed.isNapping = fields.isNapping;
    if (Object.keys(changed).length === 0) return;
    this.known = { ...this.known, ...changed };
    if (now) this.deps.storeNow(changed);
    else this.deps.store(changed);
  }

  private update(patch: {
    -readonly [K in keyof CompanionView]?: CompanionView[K];
  }): void {
    let changed = false;
    let looks = false;
    for (const key of Object.keys(patch) as (keyof CompanionView)[]) {
      if (Object.is(this.view[key], patch[key])) continue;
      changed = true;
      if (key !== "x" && key !== "y") looks = true;
    }
    if (!changed || this.disposed) return;
    this.view = { ...this.view, ...patch };
    if (looks) this.look = this.view;
    for (const listener of [...this.listeners]) listener();
  }
}

function pickKnown(record: PetRecord): Known {
  return {
    loveLevel: record.loveLevel,
    isNapping: record.isNapping,
    ...(record.x !== undefined && record.y !== undefined
      ? { x: record.x, y: record.y }
      : {}),
  };
}
