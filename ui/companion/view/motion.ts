/**
 * Companion motion through the Web Animations API rather than CSS
 * transitions. A CSS transition retargeted every second fires
 * transitionrun, -start and -cancel events, and an endless CSS animation an
 * event per round, each dispatched through the page's event system on the
 * main thread; animations made here fire none. A glide is retargeted from
 * the point it has reached, worked out from its progress, so no style is
 * read back from the page.
 */
export const MOVE_MS = 4_800;
const BOUNCE_MS = 600;

export interface Point {
  readonly x: number;
  readonly y: number;
}

export const prefersReducedMotion = (): boolean =>
  typeof matchMedia === "function" &&
  matchMedia("(prefers-reduced-motion: reduce)").matches;

const canAnimate = (element: HTMLElement) =>
  typeof element.animate === "function" && !prefersReducedMotion();

/** Moves one element between points given in percent of the window. */
export class Glide {
  private from: Point | null = null;
  private target: Point | null = null;
  private animation: Animation | null = null;

  constructor(
    private readonly element: HTMLElement,
    private readonly place: (point: Point) => string,
  ) {}

  /** Where the element is drawn now. */
  current(): Point | null {
    const { from, target, animation } = this;
    if (!target || !from || animation?.playState !== "running") return target;
    const p = animation.effect?.getComputedTiming().progress ?? 1;
    return {
      x: from.x + (target.x - from.x) * p,
      y: from.y + (target.y - from.y) * p,
    };
  }

  /** Glides from wherever it is to `point` (at once the first time). */
  to(point: Point): void {
    const start = this.current();
    this.stop();
    this.target = point;
    const transform = this.place(point);
    this.element.style.transform = transform;
    if (!start || !canAnimate(this.element)) return;
    if (start.x === point.x && start.y === point.y) return;
    this.from = start;
    this.animation = this.element.animate(
      [{ transform: this.place(start) }, { transform }],
      { duration: MOVE_MS, easing: "ease-in-out" },
    );
  }

  /** Draws it at `transform` now (a drag), with no glide running. */
  hold(transform: string): void {
    this.stop();
    this.element.style.transform = transform;
  }

  /** Places it at `point` without gliding (a drop). */
  jump(point: Point): void {
    this.stop();
    this.target = point;
    this.element.style.transform = this.place(point);
  }

  stop(): void {
    this.animation?.cancel();
    this.animation = null;
  }
}

/** An endless bounce, or null where motion is unwanted. */
export function bounce(element: HTMLElement): Animation | null {
  if (!canAnimate(element)) return null;
  return element.animate(
    [
      { transform: "translateY(0)" },
      { transform: "translateY(-0.4rem)" },
      { transform: "translateY(0)" },
    ],
    { duration: BOUNCE_MS, iterations: Infinity, easing: "ease-in-out" },
  );
}
