import { fill, translator } from "../../foundation/i18n/translate.ts";
import type { Candidate } from "../catalogue/types.ts";
import { splitResolverLabel } from "./panelFrames.ts";

export interface ResolverListProps {
  prompt: string;
  options: readonly Candidate[];
  language: string;
  onChoose: (candidate: Candidate) => void;
}

/** The resolver's body: one button per card the prompt may mean. */
export function ResolverList({
  prompt,
  options,
  language,
  onChoose,
}: ResolverListProps) {
  const t = translator(language);
  return (
    <div className="space-y-2">
      <p className="font-bold">{t("tool_resolver_heading")}</p>
      <p className="text-sm break-words">"{prompt}"</p>
      <p className="text-sm text-slate-600 dark:text-slate-300">
        {t("tool_resolver_pick")}
      </p>
      <ul className="space-y-2">
        {options.map((candidate) => {
          const { emoji, text } = splitResolverLabel(candidate.resolverLabel);
          return (
            <li key={candidate.id}>
              <button
                type="button"
                className="flex w-full items-start gap-3 rounded-xl border border-slate-200 p-3 text-left hover:bg-slate-50 focus-visible:outline-2 dark:border-slate-700 dark:hover:bg-slate-800"
                onClick={() => onChoose(candidate)}
              >
                <span aria-hidden="true" className="text-xl">
                  {emoji}
                </span>
                <span className="min-w-0">
                  <span className="block font-semibold break-words">
                    {text}
                  </span>
                  <span className="block text-xs text-slate-500 dark:text-slate-400">
                    {fill(t("tool_resolver_to"), {
                      name: candidate.name,
                      reason: candidate.matchingReason,
                    })}
                  </span>
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
