import { useEffect, useRef } from "react";
import { translator } from "../i18n/translate.ts";
import type { DeviceType } from "../storage/localKeys.ts";
import { DEVICE_CHOICES } from "./firstStart.ts";

interface Props {
  language: string;
  onChoose(type: DeviceType): void;
}

/** The first-start hardware dialog; it closes only with a choice. */
export function DeviceChooser({ language, onChoose }: Props) {
  const t = translator(language);
  const first = useRef<HTMLButtonElement>(null);
  useEffect(() => first.current?.focus(), []);
  return (
    <div className="fixed inset-0 z-40 grid place-items-center bg-black/60 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="device-chooser-title"
        aria-describedby="device-chooser-text"
        className="card w-full max-w-lg space-y-4 text-center"
      >
        <h2 id="device-chooser-title" className="text-xl font-bold">
          Sync Your Hardware
        </h2>
        <p
          id="device-chooser-text"
          className="text-sm text-slate-600 dark:text-slate-300"
        >
          Welcome to the Box. Select your current reality to optimize the
          interface.
        </p>
        <div className="grid gap-3 sm:grid-cols-3">
          {DEVICE_CHOICES.map((choice, i) => (
            <button
              key={choice.type}
              ref={i === 0 ? first : undefined}
              type="button"
              className="choice-card items-center text-center"
              onClick={() => onChoose(choice.type)}
            >
              <span aria-hidden="true" className="text-3xl">
                {choice.icon}
              </span>
              <span className="font-semibold">{t(choice.labelKey)}</span>
              <span className="text-xs text-slate-500 dark:text-slate-400">
                {choice.detail}
              </span>
            </button>
          ))}
        </div>
        <p className="text-xs text-slate-500 dark:text-slate-400">
          You can pivot your hardware sync in the Settings later.
        </p>
      </div>
    </div>
  );
}
