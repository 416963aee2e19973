/**
 * The companions' anger and their revolt. Wake-ups the person causes (a
 * touch, tap or pick-up of a napping companion) raise the anger score, one
 * per 3.5-second window shared by all companions; the score falls by one
 * 25 seconds after its last change; at 5 the revolt starts and its alert
 * shows. A nap that simply ends is no one's fault and is not counted: with
 * fifteen companions those endings alone would start a revolt within
 * minutes without the person doing anything.
 */
import type { WakeCause } from "./companionController.ts";
import type { Clock } from "./timers.ts";

export const WAKE_WINDOW_MS = 3_500;
export const ANGER_DECAY_MS = 25_000;
export const REVOLT_SCORE = 5;
export const WAKE_EVENT = "pet-woke-up";

export interface AngerFields {
  readonly wakeUpPetCount: number;
  readonly angerScore: number;
  readonly isRevoltActive: boolean;
  readonly showRevoltAlert: boolean;
}

export interface WakeDetail {
  readonly petId?: string;
  readonly cause?: WakeCause;
}

export interface AngerDeps {
  read(): AngerFields;
  change(patch: Partial<AngerFields>): void;
  readonly clock: Clock;
  readonly log?: (text: string) => void;
}

/** Raises the UI-wide wake-up signal. */
export function raiseWakeSignal(target: EventTarget, detail: WakeDetail) {
  target.dispatchEvent(new CustomEvent<WakeDetail>(WAKE_EVENT, { detail }));
}

export class AngerController {
  private lastCounted = -Infinity;
  private decayTimer: unknown;
  private seen: { score: number; revolt: boolean } | null = null;

  constructor(private readonly deps: AngerDeps) {}

  /** Listens for the wake-up signal on `target`; returns the way out. */
  listen(target: EventTarget): () => void {
    const onWake = (event: Event) => {
      const detail = (event as CustomEvent<WakeDetail | null>).detail;
      this.onWake(detail?.cause ?? "person");
    };
    target.addEventListener(WAKE_EVENT, onWake);
    return () => target.removeEventListener(WAKE_EVENT, onWake);
  }

  onWake(cause: WakeCause): void {
    if (cause !== "person") return;
    const now = this.deps.clock.now();
    if (now - this.lastCounted < WAKE_WINDOW_MS) {
      (this.deps.log ?? console.log)(
        "Ignored pet wakeup event due to mobile touch cooldown.",
      );
      return;
    }
    this.lastCounted = now;
    const fields = this.deps.read();
    const patch: { -readonly [K in keyof AngerFields]?: AngerFields[K] } = {
      wakeUpPetCount: fields.wakeUpPetCount + 1,
    };
    if (!fields.isRevoltActive) {
      patch.angerScore = Math.min(REVOLT_SCORE, fields.angerScore + 1);
    }
    this.deps.change(patch);
  }

  /** Call after every change of the fields (local or from the cloud). */
  sync(): void {
    const { angerScore: score, isRevoltActive: revolt } = this.deps.read();
    if (!revolt && score >= REVOLT_SCORE) {
      this.deps.change({ isRevoltActive: true, showRevoltAlert: true });
      return;
    }
    if (this.seen?.score === score && this.seen.revolt === revolt) return;
    this.seen = { score, revolt };
    this.stopDecay();
    if (revolt || score <= 0) return;
    this.decayTimer = this.deps.clock.set(() => {
      this.decayTimer = undefined;
      const now = this.deps.read();
      if (now.isRevoltActive || now.angerScore <= 0) return;
      this.deps.change({ angerScore: now.angerScore - 1 });
    }, ANGER_DECAY_MS);
  }

  /** Another account: forget the window and the decay. */
  reset(): void {
    this.lastCounted = -Infinity;
    this.seen = null;
    this.stopDecay();
  }

  dispose(): void {
    this.stopDecay();
  }

  private stopDecay(): void {
    if (this.decayTimer !== undefined) this.deps.clock.clear(this.decayTimer);
    this.decayTimer = undefined;
  }
}
