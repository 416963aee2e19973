import type { SyncedField } from "../syncedFields.ts";

/** A feature's text field for tests, whose local edits wait to be written. */
export const textField = (name: string, initial = ""): SyncedField<string> => ({
  name,
  initial,
  decode: (stored) => (typeof stored === "string" ? stored : undefined),
  keepsLocalEdit: true,
});
