export interface RunningCloud {
  /** The service's prefix, "http://127.0.0.1:<port>/cloud". */
  readonly baseUrl: string;
  readonly port: number;
  readonly dataDir: string;
  output(): string;
  stop(): Promise<void>;
  restart(): Promise<void>;
  dispose(): Promise<void>;
}

export function cloudProgram(): string;
export function startCloud(env?: Record<string, string>): Promise<RunningCloud>;
