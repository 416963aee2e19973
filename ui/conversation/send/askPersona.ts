/** One persona's reply to a turn: a devil-mode scripted line, else the model's answer. */
import type { PersonaKey } from "../personas/personaTable.ts";
import { turnSettings } from "../prompt/personaSettings.ts";
import type { HistoryTurn, Media } from "../routing/routingTypes.ts";
import type { TurnStreams } from "../routing/turnStreams.ts";
import type { StreamErrorInfo } from "../store/types.ts";
import type { ScriptedReplies } from "./pipelineDeps.ts";
import type { Runtime } from "./runtime.ts";

export interface PersonaQuestion {
  /** The placeholder the reply goes into: its text shows there as it is written. */
  readonly messageId: string;
  /** Whether the send is still current: pieces of a stale one are dropped. */
  readonly current: () => boolean;
  readonly persona: PersonaKey;
  readonly prompt: string;
  readonly history: readonly HistoryTurn[];
  readonly sendId: string;
  readonly media: Media | null;
  /** The devil-mode story's replies for this turn; retries never take one. */
  readonly script: ScriptedReplies | null;
  /** The turn's one streamed request, when several personas are asked. */
  readonly streams?: TurnStreams | null;
}

export interface PersonaAnswer {
  readonly text: string;
  /** Why the reply broke off after part of it arrived; null for a whole one. */
  readonly broken: string | null;
}

/** What a reply that broke off midway stores beside its text. */
export const brokenReplyInfo = (reason: string): StreamErrorInfo => ({
  type: "stream",
  message: reason,
});

export async function askPersona(
  rt: Runtime,
  question: PersonaQuestion,
): Promise<PersonaAnswer> {
  const { persona, prompt, messageId, current } = question;
  const seat = question.streams?.seat();
  const scripted = question.script?.(persona) ?? null;
  if (scripted !== null) {
    seat?.pass();
    return { text: scripted, broken: null };
  }
  const workspace = rt.deps.workspace;
  const settings = turnSettings(workspace.personaSettings(), persona, {
    scaryMode: rt.seams.devilMode(),
    requestId: question.sendId,
  });
  let broken: string | null = null;
  const text = await rt.deps.route(
    persona,
    prompt,
    question.history,
    settings,
    workspace.useGoogleMaps(),
    workspace.userLocation(),
    rt.deps.account()?.email ?? null,
    question.media,
    {
      delta(piece) {
        if (current()) rt.live.append(messageId, piece);
      },
      broken(reason) {
        broken = reason;
      },
      signal: rt.streamSignal(),
      ...(seat ? { turn: seat } : {}),
    },
  );
  return { text, broken };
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
