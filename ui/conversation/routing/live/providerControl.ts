/** Reads back and scripts the provider fakes through their control endpoint. */
import {
  authorizedApiFetchWith,
  type IdentityTokenSource,
} from "../../../foundation/api/apiUrl.ts";
import type { PersonaKey } from "../../personas/personaTable.ts";
import type { ApiFetch } from "../routingTypes.ts";
import type { LiveServices } from "./liveServices.mjs";

export type FakeName =
  "gemini" | "openai" | "deepseek" | "anthropic" | "groq" | "xai";

export interface RecordedRequest {
  readonly method: string;
  readonly path: string;
  readonly headers: Readonly<Record<string, string>>;
  readonly body: unknown;
}

export interface StreamOrder {
  readonly texts: readonly string[];
  readonly delayMs?: number;
  readonly cut?: number;
  readonly hold?: boolean;
  readonly error?: { code?: number; type?: string; message?: string };
}

export function providerControl(controlUrl: string) {
  return {
    async requests(name: FakeName): Promise<RecordedRequest[]> {
      const response = await fetch(`${controlUrl}/requests/${name}`);
      if (!response.ok)
        throw new Error(`read-back of ${name}: ${response.status}`);
      return (await response.json()) as RecordedRequest[];
    },
    /**
     * The next streamed reply of that fake, in its provider's events: the
     * texts, each `delayMs` apart, the body cut every `cut` bytes, an error
     * after them, the last event held until release().
     */
    async stream(name: FakeName, order: StreamOrder): Promise<void> {
      const response = await fetch(`${controlUrl}/script/${name}`, {
        method: "POST",
        body: JSON.stringify({ stream: order }),
      });
      if (!response.ok)
        throw new Error(`stream of ${name}: ${response.status}`);
    },
    /** Lets the held streams of that fake finish. */
    async release(name: FakeName): Promise<void> {
      const response = await fetch(`${controlUrl}/release/${name}`, {
        method: "POST",
      });
      if (!response.ok)
        throw new Error(`release of ${name}: ${response.status}`);
    },
    /** The next answer of that fake (then it answers as usual again). */
    async script(name: FakeName, status: number, body: unknown): Promise<void> {
      const response = await fetch(`${controlUrl}/script/${name}`, {
        method: "POST",
        body: JSON.stringify({ status, body }),
      });
      if (!response.ok)
        throw new Error(`script of ${name}: ${response.status}`);
    },
  };
}

/** Header lookup regardless of the spelling's case. */
export const headerOf = (request: RecordedRequest, name: string) =>
  Object.entries(request.headers).find(
    ([key]) => key.toLowerCase() === name.toLowerCase(),
  )?.[1];

/** The fake behind each persona's route; Gemini answers four of them. */
export const PERSONA_FAKE: Readonly<Record<PersonaKey, FakeName>> = {
  flash: "gemini",
  pro: "gemini",
  thinking: "gemini",
  random: "gemini",
  chatgpt: "openai",
  copilot: "openai",
  deepseek: "deepseek",
  claude: "anthropic",
  llama: "groq",
  grok: "xai",
};

/** The live service, through the signed-in identity of the live user. */
export function liveApiFetch(live: LiveServices): ApiFetch {
  const identity: IdentityTokenSource = {
    currentUser: () => ({ getIdToken: async () => live.token }),
  };
  return (path, init) =>
    authorizedApiFetchWith(path, init, {
      identity,
      apiUrl: (p) => live.apiOrigin + p,
    });
}
