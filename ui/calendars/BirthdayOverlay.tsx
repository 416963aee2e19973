import { useMemo } from "react";
import { translator } from "../foundation/i18n/translate.ts";
import { Modal } from "./Modal.tsx";
import "./calendars.css";
import { useBackStep } from "../foundation/platform/backButton.ts";

const CONFETTI_COLOURS = [
  "#f43f5e",
  "#ec4899",
  "#3b82f6",
  "#fbbf24",
  "#ffffff",
];
const PIECES = 40;

interface Piece {
  readonly left: number;
  readonly delay: number;
  readonly duration: number;
  readonly colour: string | null; // null: a sparkle
}

function confetti(random: () => number): Piece[] {
  return Array.from({ length: PIECES }, () => {
    const pick = Math.floor(random() * (CONFETTI_COLOURS.length + 1));
    return {
      left: random() * 100,
      delay: random() * 10,
      duration: 4 + random() * 6,
      colour: CONFETTI_COLOURS[pick] ?? null,
    };
  });
}

/** The full-window birthday celebration over falling confetti. */
export function BirthdayOverlay({
  quote,
  language,
  onClose,
  random = Math.random,
}: {
  quote: string;
  language: string;
  onClose: () => void;
  random?: () => number;
}) {
  const t = translator(language);
  const pieces = useMemo(() => confetti(random), [random]);
  useBackStep("birthday", () => (onClose(), true));
  return (
    <Modal
      layer="celebration"
      labelledBy="birthday-title"
      describedBy="birthday-quote"
      onClose={onClose}
      className="relative w-full max-w-lg space-y-4 rounded-3xl bg-slate-900 p-8 text-center text-white shadow-2xl"
    >
      <div aria-hidden="true" className="pointer-events-none fixed inset-0">
        {pieces.map((piece, i) => (
          <span
            key={i}
            className="birthday-confetti absolute top-0"
            style={{
              left: `${piece.left}%`,
              animationDelay: `${piece.delay}s`,
              animationDuration: `${piece.duration}s`,
              ...(piece.colour
                ? {
                    width: 8,
                    height: 8,
                    backgroundColor: piece.colour,
                  }
                : {}),
            }}
          >
            {piece.colour ? null : "✨"}
          </span>
        ))}
      </div>
      <div aria-hidden="true" className="relative text-6xl">
        🎂
      </div>
      <h2 id="birthday-title" className="relative text-3xl font-bold">
        {t("birthday_alert_title")}
      </h2>
      <p id="birthday-quote" className="relative text-lg italic">
        "{quote}"
      </p>
      <p className="relative text-sm tracking-wide text-emerald-300 uppercase">
        {t("birthday_protocols_desc")}
      </p>
      <button type="button" className="btn-primary relative" onClick={onClose}>
        Return to Node
      </button>
    </Modal>
  );
}
