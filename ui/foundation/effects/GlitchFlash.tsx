import { useMemo } from "react";
import "./glitchFlash.css";

/** How many texts float over the window in one flash. */
const SHOWN = 6;

/**
 * The full-window glitch: a few of `texts` scattered over the window for as
 * long as `on` holds; decoration only, nothing to press or read out.
 */
export function GlitchFlash(props: {
  on: boolean;
  texts: readonly string[];
  random?: () => number;
}) {
  const random = props.random ?? Math.random;
  const scatter = useMemo(
    () =>
      props.on
        ? Array.from({ length: SHOWN }, (_, i) => ({
            text: props.texts[Math.floor(random() * props.texts.length)] ?? "",
            x: 5 + random() * 70,
            y: 5 + random() * 85,
            key: i,
          }))
        : [],
    // A new scatter for every flash.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [props.on],
  );
  if (!props.on) return null;
  return (
    <div
      aria-hidden="true"
      data-glitch
      className="glitch-flash pointer-events-none fixed inset-0 z-[35] overflow-hidden"
    >
      {scatter.map((t) => (
        <span
          key={t.key}
          className="absolute font-mono text-sm font-black text-red-500"
          style={{ left: `${t.x}%`, top: `${t.y}%` }}
        >
          {t.text}
        </span>
      ))}
    </div>
  );
}
