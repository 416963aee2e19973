import { useId, useState, type ReactNode } from "react";
import { translator, type TextKey } from "../../foundation/i18n/translate.ts";
import type { Catalogue } from "../catalogue/types.ts";

type SectionId = "smart_cards" | "privacy" | "troubleshooting";

export interface HelpCentreProps {
  language: string;
  /** The cards to explain, in catalogue order. */
  catalogue: Catalogue;
  /** Switches the settings panel to its feedback tab; absent where it has none. */
  onOpenFeedback?: (() => void) | undefined;
}

function Section(props: {
  id: SectionId;
  icon: string;
  title: string;
  subtitle: string;
  open: boolean;
  onToggle: (id: SectionId) => void;
  children: ReactNode;
}) {
  const base = useId();
  const [buttonId, regionId] = [`${base}-button`, `${base}-region`];
  return (
    <div className="rounded-2xl border border-slate-200 dark:border-slate-800">
      <h4>
        <button
          type="button"
          id={buttonId}
          aria-expanded={props.open}
          aria-controls={regionId}
          className="flex w-full items-center gap-3 p-4 text-left"
          onClick={() => props.onToggle(props.id)}
        >
          <span aria-hidden="true" className="text-2xl">
            {props.icon}
          </span>
          <span className="min-w-0 flex-1">
            <span className="block font-bold">{props.title}</span>
            <span className="block text-xs text-slate-500 dark:text-slate-400">
              {props.subtitle}
            </span>
          </span>
          <span aria-hidden="true">{props.open ? "▲" : "▼"}</span>
        </button>
      </h4>
      {props.open ? (
        <div
          role="region"
          id={regionId}
          aria-labelledby={buttonId}
          className="space-y-3 px-4 pb-4 text-sm"
        >
          {props.children}
        </div>
      ) : null}
    </div>
  );
}

const Box = ({ title, children }: { title: string; children: ReactNode }) => (
  <div className="space-y-1 rounded-xl bg-slate-100 p-3 dark:bg-slate-800">
    <p className="font-semibold">{title}</p>
    {children}
  </div>
);

/** The settings panel's help tab: how the cards work, privacy, troubleshooting. */
export function HelpCentre(props: HelpCentreProps) {
  const t = translator(props.language);
  const [open, setOpen] = useState<SectionId | null>("smart_cards");
  const section = (
    id: SectionId,
    icon: string,
    titleKey: TextKey,
    subtitleKey: TextKey,
  ) => ({
    id,
    icon,
    title: t(titleKey),
    subtitle: t(subtitleKey),
    open: open === id,
    onToggle: (pressed: SectionId) =>
      setOpen((now) => (now === pressed ? null : pressed)),
  });

  return (
    <div className="space-y-4" data-help-centre>
      {/* The settings panel titles the tab "Help & Guide Center". */}
      <p className="text-sm text-slate-500 dark:text-slate-400">
        {t("help_center_subtitle")}
      </p>

      <Section
        {...section(
          "smart_cards",
          "🃏",
          "help_smart_cards_title",
          "help_smart_cards_sub",
        )}
      >
        <p>{t("help_smart_cards_desc")}</p>
        <p>{t("help_smart_cards_threshold")}</p>
        <ul className="grid gap-2 sm:grid-cols-2">
          {props.catalogue.map((entry) => {
            const keyword = entry.primaryKeyword ?? entry.keywords[0] ?? "";
            return (
              <li
                key={entry.id}
                className="rounded-xl border border-slate-200 p-3 dark:border-slate-700"
              >
                <p className="font-semibold">
                  <span aria-hidden="true">{entry.icon} </span>
                  {entry.name}
                </p>
                <p>
                  {t("help_card_keyword")} <code>{keyword}</code>
                </p>
                <p>
                  {t("help_card_example")}{" "}
                  <code>
                    {entry.exampleUsage ?? `${entry.keywords[0]} prompt`}
                  </code>
                </p>
              </li>
            );
          })}
        </ul>
      </Section>

      <Section
        {...section("privacy", "🔐", "help_privacy_title", "help_privacy_sub")}
      >
        <Box title={t("help_privacy_q1")}>
          <p>{t("help_privacy_a1")}</p>
        </Box>
        <Box title={t("help_privacy_public_title")}>
          <ul className="list-disc pl-5">
            <li>{t("help_privacy_public_vote")}</li>
            <li>{t("help_privacy_public_persona")}</li>
            <li>{t("help_privacy_public_totals")}</li>
            <li>{t("help_privacy_public_reason")}</li>
          </ul>
        </Box>
        <Box title={t("help_privacy_q2")}>
          <ul className="list-disc pl-5">
            <li>{t("help_privacy_private_email")}</li>
            <li>{t("help_privacy_private_prompt")}</li>
            <li>{t("help_privacy_private_response")}</li>
          </ul>
        </Box>
        <Box title={t("help_privacy_q3")}>
          <p>{t("help_privacy_a3")}</p>
          <p>{t("help_privacy_thumbs_up")}</p>
        </Box>
      </Section>

      <Section
        {...section(
          "troubleshooting",
          "🛠️",
          "help_trouble_title",
          "help_trouble_sub",
        )}
      >
        <Box title={t("help_trouble_q1")}>
          <p>{t("help_trouble_a1")}</p>
        </Box>
        <Box title={t("help_trouble_q2")}>
          <p>{t("help_trouble_a2")}</p>
        </Box>
      </Section>

      {props.onOpenFeedback ? (
        <div className="space-y-2 rounded-2xl bg-indigo-50 p-4 dark:bg-indigo-950">
          <p className="font-bold">{t("help_direct_assistance")}</p>
          <p className="text-sm">{t("help_assistance_desc")}</p>
          <button
            type="button"
            className="btn-primary"
            onClick={props.onOpenFeedback}
          >
            {t("help_open_feedback")}
          </button>
        </div>
      ) : null}
    </div>
  );
}
