import { useEffect, useRef, useState } from "react";
import { translator } from "../../../foundation/i18n/translate.ts";
import { useBackStep } from "../../../foundation/platform/backButton.ts";

const SLIDES: readonly { title: string; text: string | null }[] = [
  { title: "Badge Bounty System", text: null },
  {
    title: "Territory Sectors",
    text: "Bounty achievements are separated into three zones: the standard Overworld, the glitch-ridden Hell sector, and elite legacy Alpha nodes.",
  },
  {
    title: "Secrets & Hints",
    text: "Certain classified achievements requires finding special glitch triggers, interacting with specific pets, or performing system maintenance. Tap nodes to scan!",
  },
];

/** Three slides about the badge panel; closing them stores the flag. */
export function BadgeTutorial(props: {
  language: string;
  onClose: () => void;
}) {
  const t = translator(props.language);
  const [at, setAt] = useState(0);
  useBackStep("badgesTutorial", () => (props.onClose(), true));
  const next = useRef<HTMLButtonElement>(null);
  useEffect(() => next.current?.focus(), []);
  const slide = SLIDES[at]!;
  const last = at === SLIDES.length - 1;
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-labelledby="badge-tutorial-title"
      className="fixed inset-0 z-40 grid place-items-center bg-slate-950/70 p-6"
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.stopPropagation();
          props.onClose();
        }
      }}
    >
      <div className="card max-w-sm space-y-3">
        <p className="text-xs text-slate-500 dark:text-slate-400">
          {at + 1} / {SLIDES.length}
        </p>
        <h3 id="badge-tutorial-title" className="text-lg font-bold">
          {slide.title}
        </h3>
        <p>{slide.text ?? t("badge_bounty_subtitle")}</p>
        <div className="flex justify-between gap-2">
          <button
            type="button"
            className="btn-secondary"
            onClick={props.onClose}
          >
            Close
          </button>
          <button
            ref={next}
            type="button"
            className="btn-primary"
            onClick={() => (last ? props.onClose() : setAt(at + 1))}
          >
            {last ? "Got it" : "Next"}
          </button>
        </div>
      </div>
    </div>
  );
}
