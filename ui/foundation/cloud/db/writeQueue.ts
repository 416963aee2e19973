/**
 * The queue of local writes. Every batch is kept in the journal the moment it
 * is made and stored in the local store before it is sent, sent in order (one commit per batch, as its own account), and
 * kept while the service cannot be reached — across reloads — until the
 * service commits or refuses it. A refused batch is dropped and its caller
 * told; nothing else is ever given up.
 */
import { CloudError } from "../errors.ts";
import {
  isTransient,
  nextDelay,
  signedPost,
  type DbContext,
} from "./context.ts";
import type { QueuedBatch } from "./localStore.ts";
import type { OverlayBatch } from "./overlay.ts";
import type { UnstoredBatch } from "./unstoredJournal.ts";
import {
  deviceTime,
  holdsServerTime,
  isBefore,
  microsAfter,
  type WireTimestamp,
  type WireWrite,
} from "./writes.ts";

interface CommitAnswer {
  version: number;
  commitTime: WireTimestamp;
}

export interface QueueEntry extends OverlayBatch {
  readonly uid: string | null;
  /** The stored batch, once the local store has it. */
  readonly stored: Promise<QueuedBatch>;
  /** Settles when the service commits (resolves) or refuses (rejects). */
  readonly settled: Promise<void>;
}

interface MutableEntry extends QueueEntry {
  localTime: WireTimestamp;
  resolve(): void;
  reject(error: Error): void;
}

export interface QueueEvents {
  /** The local view changed (a batch was added, committed or refused). */
  changed(): void;
  /** The service committed `writes` at `version` and `time`. */
  committed(writes: readonly WireWrite[], time: WireTimestamp): Promise<void>;
}

/** The most writes the service takes in one commit. */
const MAX_WRITES_PER_COMMIT = 500;

export class WriteQueue {
  /** Pending batches in order, then committed ones still laid over older copies. */
  private entries: MutableEntry[] = [];
  private running = false;
  /** A kick arrived while a pass was running. */
  private again = false;
  private retryTimer: ReturnType<typeof setTimeout> | undefined;
  private delay = 0;
  private closed = false;
  /** The time of this queue's latest commit. */
  private lastCommit: WireTimestamp | undefined;

  constructor(
    private readonly context: DbContext,
    private readonly events: QueueEvents,
  ) {}

  /**
   * Takes up the batches earlier pages left unsent: those in the local store,
   * then those only the journal kept (the page closed before the store had
   * them; they are the newest, in the order they were made).
   */
  async restore(): Promise<void> {
    const { store, journal } = this.context;
    const batches = await store.batches();
    const stored = new Set(batches.map((b) => b.journalKey));
    const earlier = (entry: MutableEntry) => {
      // Nobody awaits a batch from an earlier page: report a refusal here.
      entry.settled.catch((error: unknown) =>
        console.warn("[Cloud] A queued write was refused:", error),
      );
      this.entries.push(entry);
    };
    for (const batch of batches) {
      if (batch.journalKey && store.durable) journal.remove(batch.journalKey);
      earlier(
        this.entry(
          batch.uid,
          batch.writes,
          Promise.resolve(batch),
          batch.localTime,
        ),
      );
    }
    for (const batch of journal.earlier()) {
      if (stored.has(batch.key)) continue;
      earlier(this.stored(batch));
    }
  }

  get batches(): readonly OverlayBatch[] {
    return this.entries;
  }

  /** Queues a batch the journal already keeps. */
  enqueue(batch: UnstoredBatch): Promise<void> {
    const entry = this.stored(batch);
    this.entries.push(entry);
    this.keepAfterLastCommit();
    this.events.changed();
    this.kick();
    return entry.settled;
  }

  /** An entry for a journal's batch, stored in the local store on the way. */
  private stored(batch: UnstoredBatch): MutableEntry {
    const { store, journal } = this.context;
    const { key, uid, writes, localTime } = batch;
    const stored = store.appendBatch(uid, writes, localTime, key).then(
      (queued) => {
        if (store.durable) journal.remove(key);
        return queued;
      },
      (error: unknown): QueuedBatch => {
        // Still sent from memory, and the journal keeps it until then.
        console.warn("[Cloud] Could not store a queued write:", error);
        return { id: -1, uid, writes, localTime, journalKey: key };
      },
    );
    return this.entry(uid, writes, stored, localTime);
  }

  /** Settles once every batch queued so far for the current account is settled. */
  async drained(): Promise<void> {
    const uid = this.context.identity.uid();
    await Promise.allSettled(
      this.entries
        .filter((e) => !e.committed && e.uid === uid)
        .map((e) => e.settled),
    );
  }

  /** Drops committed batches that no view still needs laid over its copy. */
  forgetCommitted(stillNeeded: (batch: OverlayBatch) => boolean) {
    this.entries = this.entries.filter((e) => !e.committed || stillNeeded(e));
  }

  /** Sends what is waiting now (the service answered, the account changed, ...). */
  kick() {
    if (this.closed) return;
    if (this.running) {
      this.again = true; // looked at once the current pass ends
      return;
    }
    clearTimeout(this.retryTimer);
    this.retryTimer = undefined;
    this.running = true;
    void this.drain();
  }

  close() {
    this.closed = true;
    clearTimeout(this.retryTimer);
  }

  private async drain() {
    try {
      do {
        this.again = false;
        await this.sendWaiting();
      } while (this.again && !this.closed);
    } finally {
      this.running = false;
    }
  }

  private async sendWaiting() {
    // Consecutive batches go in one commit (the service takes up to 500
    // writes, at most one batch with server time stamps): each commit waits
    // for the disk, so a backlog replayed after going offline would otherwise
    // pay that wait once per batch. When a combined commit is refused, the
    // batches are sent one by one so that only the refused one is dropped.
    let alone = false;
    for (;;) {
      const uid = this.context.identity.uid();
      const group = this.nextGroup(uid, alone ? 1 : MAX_WRITES_PER_COMMIT);
      if (group.length === 0 || this.closed) return;
      const stored = await Promise.all(group.map((e) => e.stored));
      try {
        const answer = await signedPost<CommitAnswer>(
          this.context,
          "/v1/documents/commit",
          { writes: group.flatMap((e) => e.writes) },
        );
        if (this.closed) return;
        this.delay = 0;
        alone = false;
        this.lastCommit = answer.commitTime;
        this.keepAfterLastCommit();
        for (const [i, entry] of group.entries()) {
          entry.committed = {
            version: answer.version,
            time: answer.commitTime,
          };
          await this.settle(stored[i]!, () =>
            this.events.committed(entry.writes, answer.commitTime),
          );
          entry.resolve();
        }
      } catch (error) {
        if (this.closed) return;
        if (isTransient(error)) {
          this.delay = nextDelay(this.context.retry, this.delay);
          this.retryTimer = setTimeout(() => this.kick(), this.delay);
          return;
        }
        if (group.length > 1) {
          alone = true; // find the refused batch
          continue;
        }
        const refused = group[0]!;
        alone = false;
        this.entries = this.entries.filter((e) => e !== refused);
        await this.settle(stored[0]!, async () => {});
        refused.reject(
          error instanceof Error
            ? error
            : new CloudError("internal", String(error)),
        );
      }
      this.events.changed();
    }
  }

  /**
   * Batches commit in order, so a waiting batch's server times will come
   * after the latest commit's: its stand-in time never reads earlier (a
   * device clock behind the service's, or a backlog, would otherwise show a
   * new prompt above the replies of the turn before it until it commits).
   */
  private keepAfterLastCommit() {
    let floor = this.lastCommit;
    if (!floor) return;
    for (const entry of this.entries) {
      if (entry.committed) continue;
      floor = microsAfter(floor, 1);
      if (isBefore(entry.localTime, floor)) entry.localTime = floor;
      else floor = entry.localTime;
    }
  }

  /** The oldest unsent batches of `uid`, in order, within `maxWrites`. */
  private nextGroup(uid: string | null, maxWrites: number): MutableEntry[] {
    const group: MutableEntry[] = [];
    let writes = 0;
    let stamped = false;
    for (const entry of this.entries) {
      if (entry.committed || entry.uid !== uid) continue;
      // A commit has one commit time: two batches with server time stamps
      // in one commit would tie, and their documents (messages ordered by
      // time) could swap places. Such batches keep a commit each.
      const stamps = entry.writes.some(holdsServerTime);
      if (group.length > 0 && writes + entry.writes.length > maxWrites) break;
      if (stamps && stamped) break;
      group.push(entry);
      writes += entry.writes.length;
      stamped ||= stamps;
    }
    return group;
  }

  private async settle(stored: QueuedBatch, then: () => Promise<void>) {
    try {
      if (stored.journalKey) this.context.journal.remove(stored.journalKey);
      await this.context.store.removeBatch(stored.id);
      await then();
    } catch (error) {
      console.warn("[Cloud] Local cache update failed:", error);
    }
  }

  private entry(
    uid: string | null,
    writes: readonly WireWrite[],
    stored: Promise<QueuedBatch>,
    localTime: WireTimestamp = deviceTime(),
  ): MutableEntry {
    let resolve!: () => void;
    let reject!: (error: Error) => void;
    const settled = new Promise<void>((yes, no) => {
      resolve = yes;
      reject = no;
    });
    // Callers that do not await a write must not see an unhandled rejection.
    settled.catch(() => {});
    return {
      uid,
      writes,
      localTime,
      stored,
      settled,
      resolve,
      reject,
    };
  }
}
