import { useEffect, useRef, useState } from "react";
import { translator } from "../i18n/translate.ts";
import { ONBOARDING_SLIDES } from "./firstStart.ts";

interface Props {
  language: string;
  /** Closing by any means marks the slides as seen. */
  onClose(): void;
}

export function OnboardingSlides({ language, onClose }: Props) {
  const t = translator(language);
  const [index, setIndex] = useState(0);
  const slide = ONBOARDING_SLIDES[index]!;
  const last = index === ONBOARDING_SLIDES.length - 1;
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus(), [index]);
  return (
    <div className="fixed inset-0 z-40 grid place-items-center bg-black/60 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="onboarding-title"
        aria-describedby="onboarding-text"
        className="card w-full max-w-md space-y-4 text-center"
        onKeyDown={(event) => event.key === "Escape" && onClose()}
      >
        <span aria-hidden="true" className="block text-5xl">
          {slide.icon}
        </span>
        <h2
          id="onboarding-title"
          ref={heading}
          tabIndex={-1}
          className="text-xl font-bold"
        >
          {slide.title}
        </h2>
        <p
          id="onboarding-text"
          className="text-sm text-slate-600 dark:text-slate-300"
        >
          {slide.text}
        </p>
        <p className="text-xs text-slate-500 dark:text-slate-400">
          {index + 1} / {ONBOARDING_SLIDES.length}
        </p>
        <div className="flex justify-between gap-3">
          <button
            type="button"
            className="btn-secondary"
            onClick={() => (index === 0 ? onClose() : setIndex(index - 1))}
          >
            {index === 0 ? t("btn_close") : t("btn_back")}
          </button>
          <button
            type="button"
            className="btn-primary"
            onClick={() => (last ? onClose() : setIndex(index + 1))}
          >
            {last ? t("btn_done") : "Next"}
          </button>
        </div>
      </div>
    </div>
  );
}
