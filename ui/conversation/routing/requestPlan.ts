/**
 * What one persona turn sends: the endpoint and body of its route, or, for
 * an image on a text-only route, the error that sends it to the fallback.
 */
import type { PersonaKey } from "../personas/personaTable.ts";
import type { TurnSettings, UserLocation } from "../prompt/personaSettings.ts";
import { effectivePrompt, imageOf } from "./effectivePrompt.ts";
import {
  geminiBody,
  messagesBody,
  type GeminiBody,
  type MessagesBody,
} from "./requestForms.ts";
import { ROUTES, type GeminiRoute, type MessageRoute } from "./routes.ts";
import type { HistoryTurn, Media } from "./routingTypes.ts";

export type RequestPlan =
  | {
      readonly kind: "messages";
      readonly route: MessageRoute;
      readonly body: MessagesBody;
    }
  | {
      readonly kind: "gemini";
      readonly route: GeminiRoute;
      readonly body: GeminiBody;
    }
  | { readonly kind: "textOnly"; readonly error: string };

export interface PersonaTurn {
  readonly persona: PersonaKey;
  readonly prompt: string;
  readonly history: readonly HistoryTurn[];
  readonly settings: TurnSettings | null | undefined;
  readonly searchEnabled: boolean;
  readonly userLocation: UserLocation | null | undefined;
  readonly media: Media | null | undefined;
}

export function planRequest(turn: PersonaTurn): RequestPlan {
  const route = ROUTES[turn.persona];
  const prompt = effectivePrompt(turn.prompt, turn.media);
  const image = imageOf(turn.media);
  if (route.kind === "gemini") {
    return {
      kind: "gemini",
      route,
      body: geminiBody(
        turn.persona,
        route,
        prompt,
        turn.history,
        turn.settings,
        turn.searchEnabled,
        turn.userLocation,
        image,
      ),
    };
  }
  if (image && route.textOnlyError)
    return { kind: "textOnly", error: route.textOnlyError };
  return {
    kind: "messages",
    route,
    body: messagesBody(
      turn.persona,
      route,
      prompt,
      turn.history,
      turn.settings,
      image,
    ),
  };
}
