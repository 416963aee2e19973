import {
  memo,
  useRef,
  useSyncExternalStore,
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import type { CompanionController } from "../companionController.ts";
import { hearts, loveBarPercent, loveLevelOf } from "./drawing.ts";

/** Moves shorter than this are a tap, not a drag. */
const DRAG_THRESHOLD_PX = 5;
const KEY_STEP_PERCENT = 5;
const KEY_STEPS: Readonly<Record<string, [number, number]>> = {
  ArrowLeft: [-KEY_STEP_PERCENT, 0],
  ArrowRight: [KEY_STEP_PERCENT, 0],
  ArrowUp: [0, -KEY_STEP_PERCENT],
  ArrowDown: [0, KEY_STEP_PERCENT],
};

const place = (x: number, y: number, dx = 0, dy = 0) =>
  `translate3d(calc(${x}vw + ${dx}px), calc(${y}vh + ${dy}px), 0)`;

interface Props {
  readonly companion: CompanionController;
  readonly revolt: boolean;
  readonly onLeave: (id: string) => void;
}

/**
 * One companion: it re-draws when its own state changes and nothing else
 * does. A drag moves it by transform straight from the pointer events.
 */
export const CompanionSprite = memo(function CompanionSprite({
  companion,
  revolt,
  onLeave,
}: Props) {
  const view = useSyncExternalStore(companion.subscribe, companion.getView);
  const root = useRef<HTMLDivElement>(null);
  const gesture = useRef<{
    id: number;
    x: number;
    y: number;
    dragging: boolean;
  } | null>(null);
  const { species } = companion;
  const angry = view.angry || revolt;

  const onPointerDown = (event: PointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return;
    gesture.current = {
      id: event.pointerId,
      x: event.clientX,
      y: event.clientY,
      dragging: false,
    };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent<HTMLButtonElement>) => {
    const g = gesture.current;
    if (!g || g.id !== event.pointerId) return;
    const dx = event.clientX - g.x;
    const dy = event.clientY - g.y;
    if (!g.dragging) {
      if (Math.hypot(dx, dy) < DRAG_THRESHOLD_PX) return;
      if (!companion.startDrag()) {
        gesture.current = null;
        return;
      }
      g.dragging = true;
    }
    const style = root.current?.style;
    const now = companion.getView();
    if (style) style.transform = place(now.x, now.y, dx, dy);
  };
  const onPointerUp = (event: PointerEvent<HTMLButtonElement>) => {
    const g = gesture.current;
    gesture.current = null;
    if (!g || g.id !== event.pointerId) return;
    if (!g.dragging) {
      companion.tap();
      return;
    }
    const dx = ((event.clientX - g.x) / window.innerWidth) * 100;
    const dy = ((event.clientY - g.y) / window.innerHeight) * 100;
    companion.drop(dx, dy);
    // React owns the transform again.
    const style = root.current?.style;
    const now = companion.getView();
    if (style) style.transform = place(now.x, now.y);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    const step = KEY_STEPS[event.key];
    if (!step) return;
    event.preventDefault();
    if (companion.startDrag()) companion.drop(step[0], step[1]);
  };

  const level = loveLevelOf(view.love);
  return (
    <div
      ref={root}
      className="gc-companion"
      data-companion={companion.id}
      data-species={species.key}
      data-dragging={view.dragging}
      data-napping={view.napping}
      style={{
        transform: place(view.x, view.y),
        ["--fill" as string]: species.colours.fill,
        ["--ring" as string]: species.colours.ring,
      }}
    >
      <div className="gc-above">
        {view.bubble !== null ? (
          <div className="gc-bubble" data-angry={angry} role="status">
            {view.bubble}
          </div>
        ) : null}
        {view.love > 0 ? (
          <span className="gc-hearts" aria-hidden="true">
            {hearts(view.love)}
          </span>
        ) : null}
      </div>
      <button
        type="button"
        className="gc-body"
        aria-label={`${companion.name} the ${species.key}`}
        aria-describedby={`gc-card-${companion.id}`}
        data-bare={species.unbound && !angry}
        data-angry={angry}
        data-wiggle={view.wiggle}
        data-size={
          view.dragging || view.petted
            ? "large"
            : view.napping
              ? "small"
              : "normal"
        }
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={() => (gesture.current = null)}
        onKeyDown={onKeyDown}
        onClick={(event) => {
          // Keyboard activation; pointer taps are handled on pointer up.
          if (event.detail === 0) companion.tap();
        }}
      >
        <span aria-hidden="true">{species.icon}</span>
      </button>
      <div className="gc-card" id={`gc-card-${companion.id}`}>
        <p className="flex items-center justify-between font-semibold">
          <span className="truncate">{companion.name}</span>
          <span aria-hidden="true">❤️</span>
        </p>
        <div
          className="gc-love-bar my-1"
          role="meter"
          aria-label="Love"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={loveBarPercent(view.love)}
        >
          <span style={{ width: `${loveBarPercent(view.love)}%` }} />
        </div>
        <p>
          Lv. {level} | {view.love} XP
        </p>
        <div className="mt-1 flex gap-1">
          <button
            type="button"
            className="rounded bg-pink-600 px-2 py-0.5"
            onClick={() => companion.pet()}
          >
            Pet
          </button>
          <button
            type="button"
            className="rounded bg-amber-600 px-2 py-0.5"
            onClick={() => companion.feed()}
          >
            Feed
          </button>
          <button
            type="button"
            className="rounded bg-slate-600 px-2 py-0.5"
            onClick={() => onLeave(companion.id)}
          >
            Leave
          </button>
        </div>
      </div>
    </div>
  );
});
