import { translate, translator } from "../../foundation/i18n/translate.ts";
import { LEGAL_PAGES } from "../../foundation/preferences/settingsTabs.ts";
import { publicWebOrigin } from "../../foundation/platform/runtime.ts";

export function LegalTab({ language }: { language: string }) {
  const t = translator(language);
  return (
    <>
      <ul className="grid gap-3 sm:grid-cols-2">
        {LEGAL_PAGES.map((page) => (
          <li key={page.id}>
            <a
              className="choice-card block"
              href={`${publicWebOrigin}${page.path}`}
              target="_blank"
              rel="noopener noreferrer"
            >
              <span className="block font-semibold">{t(page.labelKey)}</span>
              <span className="block text-sm text-slate-500 dark:text-slate-400">
                {page.descKey
                  ? translate(page.descKey, language)
                  : page.description}
              </span>
            </a>
          </li>
        ))}
      </ul>
      <p className="text-sm text-slate-500 dark:text-slate-400">
        {t("legal_subtitle")}
      </p>
    </>
  );
}
