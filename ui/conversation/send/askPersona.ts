/** One persona's reply to a turn: a devil-mode scripted line, else the model's answer. */
import type { PersonaKey } from "../personas/personaTable.ts";
import { turnSettings } from "../prompt/personaSettings.ts";
import type { HistoryTurn, Media } from "../routing/routingTypes.ts";
import type { ScriptedReplies } from "./pipelineDeps.ts";
import type { Runtime } from "./runtime.ts";

export interface PersonaQuestion {
  readonly persona: PersonaKey;
  readonly prompt: string;
  readonly history: readonly HistoryTurn[];
  readonly sendId: string;
  readonly media: Media | null;
  /** The devil-mode story's replies for this turn; retries never take one. */
  readonly script: ScriptedReplies | null;
}

export async function askPersona(
  rt: Runtime,
  question: PersonaQuestion,
): Promise<string> {
  const { persona, prompt } = question;
  const scripted = question.script?.(persona) ?? null;
  if (scripted !== null) return scripted;
  const workspace = rt.deps.workspace;
  const settings = turnSettings(workspace.personaSettings(), persona, {
    scaryMode: rt.seams.devilMode(),
    requestId: question.sendId,
  });
  return rt.deps.route(
    persona,
    prompt,
    question.history,
    settings,
    workspace.useGoogleMaps(),
    workspace.userLocation(),
    rt.deps.account()?.email ?? null,
    question.media,
  );
}

/** Replies that went through a fallback bridge are noted in the system log. */
export function noteBridgeRouting(
  rt: Runtime,
  persona: PersonaKey,
  reply: string,
): void {
  if (reply.includes("[") && /Bridge|Fallback|Ghost/.test(reply)) {
    rt.systemLog("warn", `AI_COLLAPSE: Routing ${persona} via bridge`, true);
  }
}
