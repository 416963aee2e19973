/**
 * The account fields that follow local changes to the cloud through the
 * debounced sync: their defaults and how they are read from a stored
 * document. The account's own fields are listed here; a feature adds its
 * own as a `SyncedField` that the shell registers before the account
 * session starts, so this folder knows nothing of the features.
 */

/** One synced field of the account document `users/{uid}`. */
export interface SyncedField<T> {
  /** Its name in the account document and in `AccountState.fields`. */
  readonly name: string;
  /** Its value while nothing is stored. */
  readonly initial: T;
  /** A stored value as this field; undefined when absent or of another shape. */
  decode(stored: unknown): T | undefined;
  /** A local edit is kept until it is written: a snapshot meanwhile leaves it. */
  readonly keepsLocalEdit?: boolean;
}

export const isStringList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((item) => typeof item === "string");

const isCount = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

const stringList = (name: string): SyncedField<readonly string[]> => ({
  name,
  initial: [],
  decode: (stored) => (isStringList(stored) ? stored : undefined),
});
const count = (name: string): SyncedField<number> => ({
  name,
  initial: 0,
  decode: (stored) => (isCount(stored) ? stored : undefined),
});
const flag = (name: string): SyncedField<boolean> => ({
  name,
  initial: false,
  decode: (stored) => (typeof stored === "boolean" ? stored : undefined),
});

/** The synced fields the account itself keeps. */
export const ACCOUNT_FIELDS = {
  badges: stringList("badges"),
  visitLog: stringList("visitLog"),
  wakeUpPetCount: count("wakeUpPetCount"),
  angerScore: count("angerScore"),
  isRevoltActive: flag("isRevoltActive"),
  showRevoltAlert: flag("showRevoltAlert"),
} as const;

type ValueOf<F> = F extends SyncedField<infer T> ? T : never;
/** The account's own synced fields by name, typed. */
export type AccountFieldValues = {
  readonly [K in keyof typeof ACCOUNT_FIELDS]: ValueOf<
    (typeof ACCOUNT_FIELDS)[K]
  >;
};

/**
 * The values of every synced field by name: the account's own typed, a
 * feature's read with `syncedValue`.
 */
export type SyncedFields = AccountFieldValues & {
  readonly [featureField: string]: unknown;
};

const registered: SyncedField<unknown>[] = Object.values(ACCOUNT_FIELDS);

/**
 * Adds a feature's field to the synced ones. Called by the shell before the
 * account session starts; registering the same field again does nothing.
 */
export function registerSyncedField<T>(field: SyncedField<T>): void {
  const known = registered.find((each) => each.name === field.name);
  if (known === field) return;
  if (known) throw new Error(`synced field ${field.name} registered twice`);
  registered.push(field);
}

/** A field's value, its initial value while it has none. */
export function syncedValue<T>(values: SyncedFields, field: SyncedField<T>): T {
  return field.name in values ? (values[field.name] as T) : field.initial;
}

/** Every field at its initial value. */
export function defaultSyncedFields(): SyncedFields {
  return Object.fromEntries(
    registered.map((field) => [field.name, field.initial]),
  ) as SyncedFields;
}

/** The fields as written to the account document, in a fixed order. */
export function documentFields(values: SyncedFields): Record<string, unknown> {
  return Object.fromEntries(
    registered.map((field) => [field.name, syncedValue(values, field)]),
  );
}

/** The text the debounce compares: every field in a fixed order. */
export function syncedText(values: SyncedFields): string {
  return JSON.stringify(documentFields(values));
}

/** Whether a change touches a field whose local edits wait to be written. */
export function holdsLocalEdit(change: Readonly<Record<string, unknown>>) {
  return registered.some(
    (field) => field.keepsLocalEdit && field.name in change,
  );
}

/** The stored values, absent ones as their defaults: the debounce baseline. */
export function storedSyncedFields(
  data: Readonly<Record<string, unknown>>,
): SyncedFields {
  return Object.fromEntries(
    registered.map((field) => [
      field.name,
      field.decode(data[field.name]) ?? field.initial,
    ]),
  ) as SyncedFields;
}

/**
 * The local fields after a snapshot: every stored field that differs, except
 * those whose local edit waits to be written; a pending badge reset takes
 * only exactly ["welcome"].
 */
export function fieldsAfterSnapshot(
  local: SyncedFields,
  data: Readonly<Record<string, unknown>>,
  options: { localEditWaiting: boolean; badgeResetPending: boolean },
): SyncedFields {
  const next: Record<string, unknown> = { ...local };
  for (const field of registered) {
    const stored = field.decode(data[field.name]);
    if (stored === undefined) continue;
    if (field.keepsLocalEdit && options.localEditWaiting) continue;
    next[field.name] = stored;
  }
  const badges = next["badges"] as readonly string[];
  const welcomeOnly = badges.length === 1 && badges[0] === "welcome";
  if (options.badgeResetPending && !welcomeOnly) next["badges"] = local.badges;
  const changed = next as SyncedFields;
  return syncedText(changed) === syncedText(local) ? local : changed;
}

/** Today's date added to the visit log when missing; the last 100 kept. */
export function withVisit(
  log: readonly string[],
  today: string,
): readonly string[] {
  if (log.includes(today)) return log;
  return [...log, today].slice(-100);
}
