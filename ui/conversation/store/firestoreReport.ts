/** The shape in which the store and the send pipeline report database failures. */
export type FirestoreOperation =
  "create" | "update" | "delete" | "list" | "get" | "write" | "connect";

/** Shows or logs the failure, then throws it (callers that go on catch it). */
export type ReportFirestoreError = (
  error: unknown,
  operation: FirestoreOperation,
  path: string,
) => never;
