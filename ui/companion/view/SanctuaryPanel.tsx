import { useState, type ReactNode } from "react";
import { fill, translator } from "../../foundation/i18n/translate.ts";
import type { CompanionSession } from "../companionSession.ts";
import { MAX_COMPANIONS } from "../petRecord.ts";
import { SPECIES, type SpeciesKey } from "../species.ts";
import { speciesName } from "../speciesNames.ts";
import { useCompanions } from "./hooks.ts";

/** "Glimmet Sanctuary": adopt companions, and apologise during the revolt. */
export function SanctuaryPanel(props: {
  session: CompanionSession;
  language: string;
  revolt: boolean;
  /** Devil mode's Nightmare Eye. */
  nightmareEye?: ReactNode;
}) {
  const t = translator(props.language);
  const count = useCompanions(props.session).length;
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const adopt = async (species: SpeciesKey | "random") => {
    setBusy(true);
    try {
      await props.session.adopt(name, species);
      setName("");
    } finally {
      setBusy(false);
    }
  };
  return (
    <section className="card space-y-4" aria-labelledby="sanctuary-title">
      <header className="flex flex-wrap items-center gap-3">
        <div className="min-w-0 flex-1">
          <h3 id="sanctuary-title" className="text-lg font-bold">
            {t("glimmet_sanctuary")}
          </h3>
          <p className="text-sm text-slate-500 dark:text-slate-400">
            {t("limit")}
          </p>
        </div>
        <span
          className="rounded-full bg-emerald-100 px-3 py-1 text-xs font-bold text-emerald-800 dark:bg-emerald-950 dark:text-emerald-200"
          data-active-friends={count}
        >
          {fill(t("active_friends"), { n: count })}
        </span>
        {props.nightmareEye}
      </header>
      {props.revolt ? (
        <button
          type="button"
          className="w-full rounded-xl bg-red-600 px-4 py-3 text-lg font-bold text-white hover:bg-red-500"
          onClick={() => props.session.apologise()}
        >
          {t("devil_mode_apologize")}
        </button>
      ) : null}
      {count < MAX_COMPANIONS ? (
        <>
          <label className="block space-y-1">
            <span className="text-sm font-semibold">{t("pet_name")}</span>
            <input
              className="text-field"
              value={name}
              maxLength={80}
              placeholder={t("pet_name_placeholder")}
              onChange={(event) => setName(event.target.value)}
            />
          </label>
          <div
            role="group"
            aria-label={t("sanctuary_adopt")}
            className="grid grid-cols-3 gap-2 sm:grid-cols-5"
          >
            {SPECIES.map((species) => (
              <button
                key={species.key}
                type="button"
                className="btn-secondary flex flex-col items-center"
                disabled={busy}
                data-adopt={species.key}
                onClick={() => void adopt(species.key)}
              >
                <span aria-hidden="true" className="text-2xl">
                  {species.icon}
                </span>
                <span className="text-xs">
                  {speciesName(species.key, props.language)}
                </span>
              </button>
            ))}
            <button
              type="button"
              className="btn-secondary flex flex-col items-center"
              disabled={busy}
              onClick={() => void adopt("random")}
            >
              <span aria-hidden="true" className="text-2xl">
                🎲
              </span>
              <span className="text-xs">{t("pet_random")}</span>
            </button>
          </div>
          <div className="rounded-xl bg-slate-100 p-3 text-sm dark:bg-slate-800">
            <p className="font-semibold">{t("digital_companions_title")}</p>
            <p>{t("digital_companions_desc")}</p>
          </div>
        </>
      ) : (
        <div className="rounded-xl bg-amber-100 p-3 text-sm text-amber-900 dark:bg-amber-950 dark:text-amber-100">
          <p className="font-semibold">{t("companion_chaos_limit")}</p>
          <p>{t("companion_limit_desc")}</p>
        </div>
      )}
    </section>
  );
}
