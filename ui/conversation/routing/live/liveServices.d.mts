export interface LiveServices {
  /** Origin of the running glimmet-server. */
  readonly apiOrigin: string;
  /** An identity token the server accepts (signed by the fake identity provider). */
  readonly token: string;
  /** Base address of the provider fakes' control endpoint. */
  readonly controlUrl: string;
  serverLog(): string;
  stop(): Promise<void>;
}

export function startLiveServices(): Promise<LiveServices>;
