export interface GoogleFake {
  /** A Google identity token for the user the fake was started for. */
  readonly token: string;
  readonly cloudEnv: Record<string, string>;
  stop(): Promise<void>;
}

export function startGoogleFake(user: string): Promise<GoogleFake>;
