import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { SLIDER_GAP, sliderPasses } from "../stages.ts";

const PIECE = 0.12; // the piece's width as a fraction of the track
const KEY_STEP = 0.02;

/** Drag the piece into the gap at 70 % of the track; keyboard: arrows, then Enter. */
export function SliderStage({
  onResult,
  dragHint,
  pieceLabel,
}: {
  onResult: (passed: boolean) => void;
  dragHint: string;
  pieceLabel: string;
}) {
  const track = useRef<HTMLDivElement>(null);
  const grab = useRef<{ x: number; start: number } | null>(null);
  const [left, setLeft] = useState(0);
  const clamp = (f: number) => Math.min(1 - PIECE, Math.max(0, f));

  const onDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    grab.current = { x: event.clientX, start: left };
  };
  const onMove = (event: PointerEvent<HTMLDivElement>) => {
    const width = track.current?.getBoundingClientRect().width ?? 0;
    if (!grab.current || width === 0) return;
    setLeft(
      clamp(grab.current.start + (event.clientX - grab.current.x) / width),
    );
  };
  const onUp = () => {
    if (!grab.current) return;
    grab.current = null;
    onResult(sliderPasses(left));
  };
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
      event.preventDefault();
      setLeft((f) =>
        clamp(f + (event.key === "ArrowRight" ? KEY_STEP : -KEY_STEP)),
      );
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onResult(sliderPasses(left));
    }
  };
  return (
    <div className="space-y-2">
      <div
        ref={track}
        className="gauntlet-track relative h-16 rounded-lg bg-slate-800"
      >
        <div
          className="absolute top-2 bottom-2 rounded-md border-2 border-dashed border-amber-300"
          style={{ left: `${SLIDER_GAP * 100}%`, width: `${PIECE * 100}%` }}
          aria-hidden="true"
        />
        <div
          role="slider"
          tabIndex={0}
          aria-label={pieceLabel}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(left * 100)}
          className="absolute top-2 bottom-2 cursor-grab touch-none rounded-md bg-amber-400 shadow-lg"
          style={{ left: `${left * 100}%`, width: `${PIECE * 100}%` }}
          onPointerDown={onDown}
          onPointerMove={onMove}
          onPointerUp={onUp}
          onPointerCancel={onUp}
          onKeyDown={onKey}
        />
      </div>
      <p className="text-center text-xs text-slate-400">{dragHint}</p>
    </div>
  );
}
