import { useEffect, useId, useMemo, useRef, useState } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { copyWithNotice } from "../copyWithNotice.ts";
import { solve } from "./solve.ts";

const COPIED_MS = 2_000;

/** The calculator's body: the expression read, its result and the worked steps. */
export default function CalculatorCard({ prompt, language }: CardBodyProps) {
  const t = translator(language);
  const solution = useMemo(() => solve(prompt), [prompt]);
  const [stepsOpen, setStepsOpen] = useState(false);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stepsId = useId();
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const copy = async () => {
    const done = await copyWithNotice(solution.result, "tool_calc_copied");
    if (!done) return;
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <div className="space-y-3" data-solver-mode={solution.mode}>
      <div>
        <p className="text-xs font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">
          {t("tool_calc_input")}
        </p>
        <p className="font-mono text-lg break-words" data-calc-expression>
          {solution.expression}
        </p>
      </div>
      <div>
        <p className="text-xs font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">
          {t("tool_calc_result")}
        </p>
        <p
          className="font-mono text-2xl font-bold break-words text-indigo-700 dark:text-indigo-300"
          data-calc-result
        >
          = {solution.result}
        </p>
        <p className="text-xs text-slate-500 dark:text-slate-400">
          {solution.mode}
        </p>
      </div>
      <div className="flex flex-wrap gap-2">
        <button type="button" className="btn-secondary" onClick={copy}>
          {copied ? t("tool_copied") : t("tool_calc_copy")}
        </button>
        <button
          type="button"
          className="btn-secondary"
          aria-expanded={stepsOpen}
          aria-controls={stepsId}
          onClick={() => setStepsOpen((open) => !open)}
        >
          {stepsOpen ? t("tool_calc_hide_steps") : t("tool_calc_show_steps")}
        </button>
      </div>
      {stepsOpen ? (
        <section
          id={stepsId}
          aria-label={t("tool_calc_steps")}
          className="rounded-xl bg-slate-100 p-3 dark:bg-slate-800"
        >
          <h4 className="mb-2 text-sm font-bold">{t("tool_calc_steps")}</h4>
          <ol className="space-y-1 font-mono text-sm whitespace-pre-wrap">
            {solution.steps.map((step, at) => (
              <li key={at}>
                [{at + 1}] {step}
              </li>
            ))}
          </ol>
        </section>
      ) : null}
    </div>
  );
}
