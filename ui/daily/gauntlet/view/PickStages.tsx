import {
  COLOUR_SQUARES,
  MATHS_CORRECT,
  SOUL_IMAGE,
  characterStyle,
  devotionPasses,
  mathsOrder,
  squareColour,
  targetColourIndex,
  textPasses,
  textWord,
} from "../stages.ts";
import { useState } from "react";
import { fill, type TextKey } from "../../../foundation/i18n/translate.ts";

type Translate = (key: TextKey) => string;

type Result = (passed: boolean) => void;

/** The distorted word and its input, emptied once it matches. */
export function TextStage({
  seed,
  placeholder,
  onPass,
  t,
}: {
  seed: number;
  placeholder: string;
  onPass: () => void;
  t: Translate;
}) {
  const [typed, setTyped] = useState("");
  const word = textWord(seed);
  return (
    <div className="space-y-3">
      <div
        className="relative grid h-24 place-items-center overflow-hidden rounded-lg bg-slate-200 text-slate-900"
        aria-label={t("gauntlet_distorted")}
        role="img"
      >
        <span
          className="absolute text-5xl font-black tracking-widest opacity-10"
          aria-hidden="true"
        >
          GAUNTLET
        </span>
        <span
          className="relative flex font-mono text-3xl font-bold"
          aria-hidden="true"
        >
          {[...word].map((char, i) => {
            const s = characterStyle(seed, i);
            return (
              <span
                key={i}
                style={{
                  display: "inline-block",
                  transform: `translateY(${s.shiftPx}px) rotate(${s.rotateDeg}deg) scale(${s.scale})`,
                  filter: `blur(${s.strongBlur ? 1.2 : 0.4}px)`,
                }}
              >
                {char}
              </span>
            );
          })}
        </span>
      </div>
      <input
        className="text-field w-full text-slate-900"
        aria-label={t("gauntlet_characters")}
        placeholder={placeholder}
        value={typed}
        autoComplete="off"
        onChange={(e) => {
          if (textPasses(e.target.value, seed)) {
            setTyped("");
            onPass();
          } else setTyped(e.target.value);
        }}
      />
    </div>
  );
}

/** Four images; the second, the organic soul, is the human one. */
export function ImageStage({
  onResult,
  t,
}: {
  onResult: Result;
  t: Translate;
}) {
  return (
    <div className="grid grid-cols-2 gap-2">
      {[0, 1, 2, 3].map((i) => {
        const soul = i === SOUL_IMAGE;
        return (
          <button
            key={i}
            type="button"
            className="grid aspect-video place-items-center rounded-lg border border-slate-600 bg-slate-800 p-2 text-xs font-bold"
            onClick={() => onResult(soul)}
          >
            <span aria-hidden="true" className="text-3xl">
              {soul ? "❤️" : "⚙️"}
            </span>
            {soul ? t("gauntlet_organic_soul") : t("gauntlet_synthetic_core")}
          </button>
        );
      })}
    </div>
  );
}

/** Sixteen yellows; one is exactly #FFEE00. */
export function ColourStage({
  seed,
  onResult,
  t,
}: {
  seed: number;
  onResult: Result;
  t: Translate;
}) {
  const target = targetColourIndex(seed);
  return (
    <div
      role="group"
      aria-label={t("gauntlet_colour_squares")}
      className="grid grid-cols-4 gap-1"
    >
      {Array.from({ length: COLOUR_SQUARES }, (_, i) => (
        <button
          key={i}
          type="button"
          aria-label={fill(t("gauntlet_square"), { n: i + 1 })}
          className="aspect-square rounded-md border border-slate-700"
          style={{ background: squareColour(i, seed) }}
          onClick={() => onResult(i === target)}
        />
      ))}
    </div>
  );
}

export function MathsStage({
  seed,
  skipLabel,
  onResult,
}: {
  seed: number;
  skipLabel: string;
  onResult: Result;
}) {
  return (
    <div className="space-y-3">
      <p className="text-center font-mono text-xl">d/dx (3x² + 5x) = ?</p>
      <div className="grid grid-cols-2 gap-2">
        {mathsOrder(seed).map((answer) => (
          <button
            key={answer}
            type="button"
            className="rounded-lg border border-slate-600 bg-slate-800 p-3 font-mono"
            onClick={() => onResult(answer === MATHS_CORRECT)}
          >
            {answer}
          </button>
        ))}
      </div>
      <button
        type="button"
        className="block w-full text-center text-xs underline"
        onClick={() => onResult(true)}
      >
        {skipLabel}
      </button>
    </div>
  );
}

export function DevotionStage({
  placeholder,
  note,
  onPass,
  t,
}: {
  placeholder: string;
  note: string;
  onPass: () => void;
  t: Translate;
}) {
  return (
    <div className="space-y-2">
      <input
        className="text-field w-full text-slate-900"
        aria-label={t("gauntlet_devotion")}
        placeholder={placeholder}
        onChange={(e) => devotionPasses(e.target.value) && onPass()}
      />
      <p className="text-center text-xs text-slate-400">{note}</p>
    </div>
  );
}
