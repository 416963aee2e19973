import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { CloudUser, DocumentData } from "../foundation/cloud/index.ts";
import {
  changeAccountFields,
  changeSyncedField,
  createAccountStore,
  initialAccountState,
  type AccountStore,
} from "./accountState.ts";
import { SYNC_DELAY_MS, startCloudSync } from "./cloudSync.ts";
import {
  defaultSyncedFields,
  registerSyncedField,
  syncedText,
} from "./syncedFields.ts";
import { textField } from "./testing/textField.ts";

// A feature's field whose local edits wait to be written.
const note = textField("note");
registerSyncedField(note);

const user = (uid: string) => ({ uid, isAnonymous: false }) as CloudUser;

let store: AccountStore;
let writes: { path: string; fields: DocumentData }[];
let stop: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  writes = [];
  store = createAccountStore({
    ...initialAccountState(false),
    user: user("u1"),
    profileLoaded: true,
    baseline: { uid: "u1", text: syncedText(defaultSyncedFields()) },
  });
  stop = startCloudSync(store, {
    updateDoc: async (path, fields) => void writes.push({ path, fields }),
  });
});
afterEach(() => {
  stop();
  vi.useRealTimers();
});

const change = (angerScore: number) =>
  store.set((s) => ({ fields: { ...s.fields, angerScore } }));

describe("debounced account sync", () => {
  test("a burst of changes is written once, 2 s after the last one", () => {
    change(1);
    vi.advanceTimersByTime(SYNC_DELAY_MS - 1);
    change(2);
    vi.advanceTimersByTime(SYNC_DELAY_MS - 1);
    expect(writes).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(writes).toHaveLength(1);
    expect(writes[0]!.path).toBe("users/u1");
    expect(writes[0]!.fields).toMatchObject({ angerScore: 2, badges: [] });
    expect(Object.keys(writes[0]!.fields).sort()).toEqual([
      "angerScore",
      "badges",
      "isRevoltActive",
      "note",
      "showRevoltAlert",
      "updatedAt",
      "visitLog",
      "wakeUpPetCount",
    ]);
    // Written values are the new baseline: an unrelated change writes nothing.
    store.set({ message: "x" });
    vi.advanceTimersByTime(SYNC_DELAY_MS * 2);
    expect(writes).toHaveLength(1);
  });

  test("values back at the baseline (e.g. a snapshot of the last write) cancel the wait", () => {
    change(3);
    vi.advanceTimersByTime(SYNC_DELAY_MS / 2);
    const text = syncedText({ ...defaultSyncedFields(), angerScore: 3 });
    store.set({ baseline: { uid: "u1", text } });
    vi.advanceTimersByTime(SYNC_DELAY_MS * 2);
    expect(writes).toEqual([]);
  });

  test("nothing is written before the profile is loaded, for another uid's baseline, or after the user left", () => {
    store.set({ profileLoaded: false });
    change(4);
    vi.advanceTimersByTime(SYNC_DELAY_MS);
    store.set({ profileLoaded: true, baseline: { uid: "other", text: "{}" } });
    change(5);
    vi.advanceTimersByTime(SYNC_DELAY_MS);
    expect(writes).toEqual([]);

    store.set({ baseline: { uid: "u1", text: "{}" } });
    change(6);
    vi.advanceTimersByTime(SYNC_DELAY_MS / 2);
    store.set({ user: user("u2") });
    vi.advanceTimersByTime(SYNC_DELAY_MS);
    expect(writes).toEqual([]);
  });

  test("without a baseline the current values become it and nothing is written", () => {
    store.set({ baseline: null });
    expect(store.get().baseline).toEqual({
      uid: "u1",
      text: syncedText(defaultSyncedFields()),
    });
    vi.advanceTimersByTime(SYNC_DELAY_MS);
    expect(writes).toEqual([]);
  });

  test("a local edit of a field that keeps it waits until written", () => {
    changeSyncedField(store, note, "mine");
    expect(store.get().localEditWaiting).toBe(true);
    vi.advanceTimersByTime(SYNC_DELAY_MS);
    expect(writes).toHaveLength(1);
    expect(writes[0]!.fields).toMatchObject({ note: "mine" });
    expect(store.get().localEditWaiting).toBe(false);
  });

  test("several of the account's fields change in one update, seen and written together", () => {
    const seen: [number, boolean][] = [];
    store.subscribe(() => {
      const { angerScore, isRevoltActive } = store.get().fields;
      seen.push([angerScore, isRevoltActive]);
    });
    changeAccountFields(store, { angerScore: 5, isRevoltActive: true });
    expect(seen).toEqual([[5, true]]);
    expect(store.get().localEditWaiting).toBe(false);
    vi.advanceTimersByTime(SYNC_DELAY_MS);
    expect(writes).toHaveLength(1);
    expect(writes[0]!.fields).toMatchObject({
      angerScore: 5,
      isRevoltActive: true,
    });
  });
});
