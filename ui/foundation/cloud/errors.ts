/**
 * Failures of the cloud client, shaped as the hosted client library shapes
 * them: a `code` ("permission-denied", "auth/invalid-credential",
 * "functions/not-found", ...) and a readable `message`, so existing error
 * handling that reads either keeps working.
 */
export class CloudError extends Error {
  readonly code: string;
  /** HTTP status of the service's answer; 0 when the service was not reached. */
  readonly status: number;

  constructor(code: string, message: string, status = 0) {
    super(message);
    this.name = "CloudError";
    this.code = code;
    this.status = status;
  }
}

/** The service could not be reached (no connection, refused, dropped). */
export class UnreachableError extends CloudError {
  constructor(message: string) {
    super("unavailable", message);
    this.name = "UnreachableError";
  }
}

export const isCloudError = (error: unknown): error is CloudError =>
  error instanceof CloudError;

export const isUnreachable = (error: unknown): error is UnreachableError =>
  error instanceof UnreachableError;

export const OFFLINE_GET_MESSAGE =
  "Failed to get document because the client is offline.";
export const OFFLINE_QUERY_MESSAGE =
  "Failed to get documents because the client is offline.";

/** The offline failure of a read that neither the service nor the cache could answer. */
export const offlineError = (message: string): CloudError =>
  new CloudError("unavailable", message);

export const authError = (reason: string, status = 0): CloudError =>
  new CloudError(`auth/${reason}`, `Firebase: Error (auth/${reason}).`, status);

/** An account operation whose request never reached the service. */
export const authNetworkError = (): CloudError =>
  authError("network-request-failed");

export const invalidArgument = (message: string): CloudError =>
  new CloudError("invalid-argument", message);
