import type { ReactNode } from "react";
import { translator, type TextKey } from "../../foundation/i18n/translate.ts";
import { CluePanel } from "../badges/view/CluePanel.tsx";
import type { Discoveries } from "../badges/discoveries.ts";
import type { CompanionSession } from "../companionSession.ts";
import { SanctuaryPanel } from "./SanctuaryPanel.tsx";

/** The personas the shortcut buttons talk to. */
export type ShortcutPersona = "grok" | "chatgpt" | "claude";

/** What the Chaos Mode page asks of the workspace. */
export interface ChaosActions {
  createNewChat(
    initialPrompt?: string,
    chaos?: boolean,
    targetPersona?: ShortcutPersona,
  ): unknown;
}

interface Shortcut {
  readonly label: TextKey;
  readonly prompt: TextKey;
  readonly persona: ShortcutPersona;
}

const FORTUNE: Shortcut = {
  label: "fortune_bug_btn",
  prompt: "fortune_bug_prompt",
  persona: "grok",
};
const ASCII: Shortcut = {
  label: "ascii_glimmetr_btn",
  prompt: "ascii_glimmetr_prompt",
  persona: "chatgpt",
};
const ROAST_ME: Shortcut = {
  label: "roast_me_btn",
  prompt: "roast_me_prompt",
  persona: "claude",
};
const ROAST_BUG: Shortcut = {
  label: "roast_bug_btn",
  prompt: "roast_bug_prompt",
  persona: "claude",
};

export interface ChaosPageProps {
  readonly language: string;
  readonly session: CompanionSession;
  readonly discoveries: Discoveries;
  readonly revolt: boolean;
  readonly actions: ChaosActions;
  readonly onInstallMalware: () => void;
  /** Devil mode's Nightmare Eye, shown in the Sanctuary. */
  readonly nightmareEye?: ReactNode;
  /** The captcha gauntlet's opening button (and whatever it brings). */
  readonly gauntlet?: ReactNode;
  /** Further panels (the daily page), after the Forbidden Lab. */
  readonly children?: ReactNode;
}

/** The chaos tab with no conversation open. */
export function ChaosPage(props: ChaosPageProps) {
  const t = translator(props.language);
  const shortcut = (s: Shortcut) => (
    <button
      type="button"
      className="btn-primary"
      onClick={() =>
        void props.actions.createNewChat(t(s.prompt), true, s.persona)
      }
    >
      {t(s.label)}
    </button>
  );
  return (
    <div className="mx-auto max-w-3xl space-y-4" data-chaos-page>
      <h2 className="text-2xl font-black">{t("chaos_mode_heading")}</h2>
      <SanctuaryPanel
        session={props.session}
        language={props.language}
        revolt={props.revolt}
        nightmareEye={props.nightmareEye}
      />
      <CluePanel discoveries={props.discoveries} language={props.language} />
      <Panel title={t("fortune_bug_title")}>
        <p className="italic">{t("fortune_bug_quote")}</p>
        {shortcut(FORTUNE)}
      </Panel>
      <Panel title={t("ascii_glimmetr_title")}>{shortcut(ASCII)}</Panel>
      <Panel title={t("neural_gauntlet_title")}>
        <p className="font-semibold">{t("verification_required")}</p>
        <p className="text-sm">{t("captcha_gauntlet_desc")}</p>
        {props.gauntlet ?? (
          <button
            type="button"
            className="btn-primary"
            disabled
            title={t("chaos_gauntlet_missing")}
          >
            {t("captcha_gauntlet_btn")}
          </button>
        )}
      </Panel>
      <Panel title={t("roast_chamber_title")}>
        <p className="font-semibold">{t("level_99_chaos")}</p>
        <div className="flex flex-wrap gap-2">
          {shortcut(ROAST_ME)}
          {shortcut(ROAST_BUG)}
        </div>
      </Panel>
      <Panel title={t("forbidden_lab_title")} danger>
        <p className="font-bold text-red-600 dark:text-red-400">
          {t("danger_system_access")}
        </p>
        <p className="text-sm">{t("forbidden_lab_desc")}</p>
        <button
          type="button"
          className="rounded-lg bg-red-600 px-4 py-2 text-sm font-bold text-white hover:bg-red-500"
          onClick={props.onInstallMalware}
        >
          {t("install_malware_btn")}
        </button>
      </Panel>
      {props.children}
    </div>
  );
}

function Panel(props: {
  title: string;
  danger?: boolean;
  children: ReactNode;
}) {
  return (
    <section
      className={`card space-y-3 ${props.danger ? "border-red-400 dark:border-red-800" : ""}`}
    >
      <h3 className="text-lg font-bold">{props.title}</h3>
      {props.children}
    </section>
  );
}
