/** Reads back and scripts the provider fakes through their control endpoint. */

export type FakeName =
  "gemini" | "openai" | "deepseek" | "anthropic" | "groq" | "xai";

export interface RecordedRequest {
  readonly method: string;
  readonly path: string;
  readonly headers: Readonly<Record<string, string>>;
  readonly body: unknown;
}

export function providerControl(controlUrl: string) {
  return {
    async requests(name: FakeName): Promise<RecordedRequest[]> {
      const response = await fetch(`${controlUrl}/requests/${name}`);
      if (!response.ok)
        throw new Error(`read-back of ${name}: ${response.status}`);
      return (await response.json()) as RecordedRequest[];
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
