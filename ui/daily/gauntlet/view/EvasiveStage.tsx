import { useRef, useState } from "react";
import { EVASIONS_NEEDED } from "../stages.ts";

/** The node that flees the pointer five times before it can be clicked. */
export function EvasiveStage({
  evasions,
  onEvade,
  onLocked,
  onPass,
  texts,
}: {
  evasions: number;
  onEvade: () => void;
  /** The click that brings the count to five. */
  onLocked: () => void;
  onPass: () => void;
  texts: {
    aligning: string;
    calibrated: string;
    sequence: string;
    chase: string;
    locked: string;
    node: string;
    clickNode: string;
  };
}) {
  const area = useRef<HTMLDivElement>(null);
  const [at, setAt] = useState({ x: 20, y: 20 });
  const calibrated = evasions >= EVASIONS_NEEDED;
  const jump = () => {
    const box = area.current?.getBoundingClientRect();
    const span = (size: number) => Math.max(20, (size || 0) - 60);
    setAt({
      x: Math.random() * span(box?.width ?? 0),
      y: Math.random() * span(box?.height ?? 0),
    });
  };
  return (
    <div className="space-y-3">
      <div className="flex items-center justify-between text-xs font-bold">
        <span className={calibrated ? "text-emerald-400" : "text-amber-300"}>
          {calibrated ? texts.calibrated : texts.aligning}
        </span>
        <span>
          {texts.sequence} {evasions}/5
        </span>
      </div>
      <div className="h-2 rounded bg-slate-700" aria-hidden="true">
        <div
          className="h-2 rounded bg-emerald-400"
          style={{ width: `${Math.min(100, evasions * 20)}%` }}
        />
      </div>
      <div
        ref={area}
        className="relative h-48 overflow-hidden rounded-lg bg-slate-800"
      >
        <button
          type="button"
          className="absolute rounded-full bg-fuchsia-500 px-3 py-2 text-xs font-bold text-white shadow-lg"
          style={{ left: at.x, top: at.y }}
          onPointerEnter={() => {
            if (calibrated) return;
            jump();
            onEvade();
          }}
          onClick={() => {
            if (calibrated) return onPass();
            onEvade();
            if (evasions + 1 === EVASIONS_NEEDED) onLocked();
          }}
        >
          {calibrated ? texts.clickNode : texts.node}
        </button>
      </div>
      <p className="text-center text-xs">
        {calibrated
          ? texts.locked
          : `${texts.chase} ${EVASIONS_NEEDED - evasions}.`}
      </p>
    </div>
  );
}
