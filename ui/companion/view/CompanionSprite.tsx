import {
  memo,
  type CSSProperties,
  useLayoutEffect,
  useRef,
  useSyncExternalStore,
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import {
  fill,
  shownText,
  translator,
} from "../../foundation/i18n/translate.ts";
import type { CompanionController } from "../companionController.ts";
import { speciesName } from "../speciesNames.ts";
import { hearts, loveBarPercent, loveLevelOf } from "./drawing.ts";
import { Glide, bounce, type Point } from "./motion.ts";

/** Moves shorter than this are a tap, not a drag. */
const DRAG_THRESHOLD_PX = 5;
const KEY_STEP_PERCENT = 5;
const KEY_STEPS: Readonly<Record<string, [number, number]>> = {
  ArrowLeft: [-KEY_STEP_PERCENT, 0],
  ArrowRight: [KEY_STEP_PERCENT, 0],
  ArrowUp: [0, -KEY_STEP_PERCENT],
  ArrowDown: [0, KEY_STEP_PERCENT],
};

const place = ({ x, y }: Point, dx = 0, dy = 0) =>
  `translate3d(calc(${x}vw + ${dx}px), calc(${y}vh + ${dy}px), 0)`;

interface Props {
  readonly companion: CompanionController;
  readonly revolt: boolean;
  readonly language: string;
  readonly onLeave: (id: string) => void;
}

interface Gesture {
  readonly id: number;
  readonly x: number;
  readonly y: number;
  dragging: boolean;
}

/**
 * One companion: it re-draws when its own state changes and nothing else
 * does; a move re-draws none of its parts. A drag moves it by transform
 * straight from the pointer events.
 */
export const CompanionSprite = memo(function CompanionSprite({
  companion,
  revolt,
  language,
  onLeave,
}: Props) {
  // Re-drawn when the look changes; a move only moves the element.
  const view = useSyncExternalStore(companion.subscribe, companion.getLook);
  const root = useRef<HTMLDivElement>(null);
  const glide = useRef<Glide | null>(null);
  const gesture = useRef<Gesture | null>(null);
  /** Set while a drop is applied: the companion lands where it was let go. */
  const landing = useRef(false);
  const { species } = companion;
  const angry = view.angry || revolt;

  useLayoutEffect(() => {
    const element = root.current;
    if (!element) return;
    const motion = new Glide(element, (point) => place(point));
    glide.current = motion;
    let shown: Point | null = null;
    const follow = () => {
      const now = companion.getView();
      if (now.dragging) return;
      if (shown && shown.x === now.x && shown.y === now.y) return;
      shown = { x: now.x, y: now.y };
      if (landing.current) motion.jump(shown);
      else motion.to(shown);
    };
    follow();
    const stop = companion.subscribe(follow);
    return () => {
      stop();
      motion.stop();
    };
  }, [companion]);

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
    glide.current?.hold(place(companion.getView(), dx, dy));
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
    landing.current = true;
    companion.drop(dx, dy);
    landing.current = false;
  };
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    const step = KEY_STEPS[event.key];
    if (!step) return;
    event.preventDefault();
    if (companion.startDrag()) companion.drop(step[0], step[1]);
  };

  return (
    <div
      ref={root}
      className="gc-companion"
      data-companion={companion.id}
      data-species={species.key}
      data-dragging={view.dragging}
      data-napping={view.napping}
      style={
        {
          "--fill": species.colours.fill,
          "--ring": species.colours.ring,
        } as CSSProperties
      }
    >
      <Above
        bubble={view.bubble}
        love={view.love}
        angry={angry}
        language={language}
      />
      <button
        type="button"
        className="gc-body"
        aria-label={fill(translator(language)("companion_sprite_label"), {
          name: companion.name,
          species: speciesName(species.key, language),
        })}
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
        <Icon icon={species.icon} angry={angry} />
      </button>
      <Card
        companion={companion}
        name={companion.name}
        love={view.love}
        language={language}
        onLeave={onLeave}
      />
    </div>
  );
});

const Above = memo(function Above(props: {
  bubble: string | null;
  love: number;
  angry: boolean;
  language: string;
}) {
  return (
    <div className="gc-above">
      {props.bubble !== null ? (
        <div className="gc-bubble" data-angry={props.angry} role="status">
          {shownText(props.bubble, props.language)}
        </div>
      ) : null}
      {props.love > 0 ? (
        <span className="gc-hearts" aria-hidden="true">
          {hearts(props.love)}
        </span>
      ) : null}
    </div>
  );
});

/** The species icon; it bounces while the companion is angry. */
const Icon = memo(function Icon(props: { icon: string; angry: boolean }) {
  const element = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    if (!props.angry || !element.current) return;
    const animation = bounce(element.current);
    return () => animation?.cancel();
  }, [props.angry]);
  return (
    <span ref={element} aria-hidden="true">
      {props.icon}
    </span>
  );
});

/** The hover card: name, love, level and the three actions. */
const Card = memo(function Card(props: {
  companion: CompanionController;
  name: string;
  love: number;
  language: string;
  onLeave: (id: string) => void;
}) {
  const { companion, love } = props;
  const t = translator(props.language);
  const percent = loveBarPercent(love);
  return (
    <div className="gc-card" id={`gc-card-${companion.id}`}>
      <p className="flex items-center justify-between font-semibold">
        <span className="truncate">{props.name}</span>
        <span aria-hidden="true">❤️</span>
      </p>
      <div
        className="gc-love-bar my-1"
        role="meter"
        aria-label={t("companion_love")}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
      >
        <span style={{ width: `${percent}%` }} />
      </div>
      <p>{fill(t("companion_level"), { level: loveLevelOf(love), love })}</p>
      <div className="mt-1 flex gap-1">
        <button
          type="button"
          className="rounded bg-pink-600 px-2 py-0.5"
          onClick={() => companion.pet()}
        >
          {t("companion_pet")}
        </button>
        <button
          type="button"
          className="rounded bg-amber-600 px-2 py-0.5"
          onClick={() => companion.feed()}
        >
          {t("companion_feed")}
        </button>
        <button
          type="button"
          className="rounded bg-slate-600 px-2 py-0.5"
          onClick={() => props.onLeave(companion.id)}
        >
          {t("companion_leave")}
        </button>
      </div>
    </div>
  );
});
