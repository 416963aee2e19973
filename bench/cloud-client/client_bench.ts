// The cloud client against the real glimmet-cloud: a send's 11 writes (user
// message + ten reply placeholders) from the write call to the client's own
// live query (pending copy) and to the confirmed copy, beside a raw fetch of
// the same commit; then 1,000 writes queued offline and replayed after the
// service comes back, beside 1,000 raw single-write commits.
// Bundled by run.sh with esbuild and run in Node with fake-indexeddb.
import { performance } from "node:perf_hooks";
import { serverTimestamp } from "../../ui/foundation/cloud/db/values.ts";
import { device } from "../../ui/foundation/cloud/testing/fixtures.ts";
import { startCloud } from "../../ui/foundation/cloud/testing/startCloud.mjs";
import type {
  CloudClient,
  QuerySnapshot,
} from "../../ui/foundation/cloud/types.ts";

const rounds = Number(process.env.BENCH_ROUNDS ?? 100);
const warmup = 5;
const turnsPerChat = 10; // a fresh conversation every 10 sends, as a user would have
const queued = Number(process.env.BENCH_QUEUED ?? 1000);
const personas = [
  "flash",
  "pro",
  "thinking",
  "chatgpt",
  "copilot",
  "deepseek",
  "claude",
  "llama",
  "grok",
  "random",
];

const service = await startCloud();
const clients: CloudClient[] = [];
const failures: string[] = [];

/** The messages of one send, as the chat stores them (id → fields). */
function turnMessages(round: number, tag: string) {
  const requestId = `send-${tag}-${round}`;
  const messages: [string, Record<string, unknown>][] = [
    [
      `${tag}${round}-user`,
      { role: "user", content: `Question number ${round}?`, requestId },
    ],
  ];
  for (const persona of personas) {
    messages.push([
      `${tag}${round}-${persona}`,
      { role: "ai", persona, status: "loading", requestId },
    ]);
  }
  return messages;
}

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[
    Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)
  ]!;
};
const ms = (value: number) => value.toFixed(2);

async function signedIn() {
  const client = device(service.baseUrl).client({
    retry: { initialMs: 50, maxMs: 400 },
  });
  clients.push(client);
  const { user } = await client.auth.signInAnonymously();
  return { client, uid: user.uid, token: await client.auth.getIdToken() };
}

async function rawPost(path: string, token: string, body: unknown) {
  const response = await fetch(`${service.baseUrl}${path}`, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      Authorization: `Bearer ${token}`,
    },
    body: JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${path}: ${JSON.stringify(answer)}`);
  return answer;
}

// ---- 1. a send's writes: local delivery and confirmation ----

interface Round {
  local: number;
  confirmed: number;
}

async function sendLatency() {
  const { client, uid, token } = await signedIn();
  const { db } = client;
  const timings = {
    batch: [] as Round[],
    single: [] as Round[],
    raw: [] as number[],
  };

  let chatId = "";
  let stop = () => {};
  let onSnapshot: (s: QuerySnapshot) => void = () => {};
  const openChat = async (index: number) => {
    stop();
    chatId = `bench-${index}`;
    await db.setDoc(`chats/${chatId}`, {
      userId: uid,
      title: `Bench ${index}`,
      createdAt: serverTimestamp(),
      updatedAt: serverTimestamp(),
    });
    await rawPost("/v1/documents/commit", token, {
      writes: [
        {
          op: "set",
          path: `chats/raw-${chatId}`,
          data: { userId: uid, title: `Raw ${index}` },
        },
      ],
    });
    let first!: () => void;
    const listening = new Promise<void>((resolve) => (first = resolve));
    stop = db.onQuerySnapshot(
      {
        collection: `chats/${chatId}/messages`,
        orderBy: { field: "timestamp", direction: "asc" },
      },
      (snapshot) => {
        first();
        onSnapshot(snapshot);
      },
      (error) => failures.push(`subscription: ${error.message}`),
    );
    await listening;
  };

  /** One send through the client; `asBatch` false writes each message on its own, as the chat does today. */
  const clientRound = (round: number, asBatch: boolean): Promise<Round> => {
    const tag = asBatch ? "b" : "s";
    const messages = turnMessages(round, tag);
    const ids = new Set(messages.map(([id]) => id));
    const hasAll = (s: QuerySnapshot) =>
      s.docs.filter((d) => ids.has(d.id)).length === ids.size;
    return new Promise((resolve, reject) => {
      let local = 0;
      const start = performance.now();
      onSnapshot = (snapshot) => {
        if (!hasAll(snapshot)) return;
        const now = performance.now() - start;
        if (!local) local = now;
        if (!snapshot.metadata.hasPendingWrites) {
          onSnapshot = () => {};
          resolve({ local, confirmed: now });
        }
      };
      const path = (id: string) => `chats/${chatId}/messages/${id}`;
      if (asBatch) {
        const batch = db.batch();
        for (const [id, data] of messages)
          batch.set(path(id), { ...data, timestamp: serverTimestamp() });
        batch.commit().catch(reject);
      } else {
        for (const [id, data] of messages)
          db.setDoc(path(id), { ...data, timestamp: serverTimestamp() }).catch(
            reject,
          );
      }
    });
  };

  const rawRound = async (round: number) => {
    const writes = turnMessages(round, "r").map(([id, data]) => ({
      op: "set",
      path: `chats/raw-${chatId}/messages/${id}`,
      data: { ...data, timestamp: { __op: "serverTimestamp" } },
    }));
    const start = performance.now();
    await rawPost("/v1/documents/commit", token, { writes });
    return performance.now() - start;
  };

  for (let round = 0; round < warmup + rounds; round++) {
    if (round % turnsPerChat === 0) await openChat(round / turnsPerChat);
    const batch = await clientRound(round, true);
    const single = await clientRound(round, false);
    const raw = await rawRound(round);
    if (round >= warmup) {
      timings.batch.push(batch);
      timings.single.push(single);
      timings.raw.push(raw);
    }
  }
  stop();

  // Everything written reads back from the service exactly once.
  const stored = await db.getDocs(
    { collection: `chats/${chatId}/messages` },
    "server",
  );
  const expected = (((warmup + rounds - 1) % turnsPerChat) + 1) * 2 * 11;
  if (stored.size !== expected)
    failures.push(
      `last chat holds ${stored.size} messages, expected ${expected}`,
    );
  return timings;
}

// ---- 2. offline queue replay ----

async function offlineReplay() {
  const { client, uid, token } = await signedIn();
  const { db } = client;
  await db.setDoc("chats/offline", { userId: uid, title: "Offline" });
  await rawPost("/v1/documents/commit", token, {
    writes: [
      {
        op: "set",
        path: "chats/raw-offline",
        data: { userId: uid, title: "Raw" },
      },
    ],
  });

  await service.stop();
  const queuedAt = performance.now();
  const settled = Array.from({ length: queued }, (_, n) =>
    db.setDoc(`chats/offline/messages/q${n}`, {
      role: "user",
      content: `queued ${n}`,
      n,
      timestamp: serverTimestamp(),
    }),
  );
  // Wait until every write is in the local queue (seen by a local read).
  const local = await db.getDocs(
    { collection: "chats/offline/messages" },
    "cache",
  );
  const queueMs = performance.now() - queuedAt;
  if (local.size !== queued)
    failures.push(`offline: ${local.size} of ${queued} writes visible locally`);

  const restartStart = performance.now();
  await service.restart();
  const backAt = performance.now();
  // What the browser's "online" event does.
  (db as unknown as { resume(): void }).resume();
  await Promise.all(settled);
  const replayMs = performance.now() - backAt;
  const restartMs = backAt - restartStart;

  // Read back raw: each queued write stored once (never rewritten).
  const answer = (await rawPost("/v1/documents/query", token, {
    collection: "chats/offline/messages",
  })) as {
    documents: {
      data: { n: number };
      createTime: unknown;
      updateTime: unknown;
    }[];
  };
  const seen = answer.documents.map((d) => d.data.n).sort((a, b) => a - b);
  const rewritten = answer.documents.filter(
    (d) => JSON.stringify(d.createTime) !== JSON.stringify(d.updateTime),
  ).length;
  const intact =
    seen.length === queued && seen.every((n, i) => n === i) && rewritten === 0;
  if (!intact)
    failures.push(
      `offline: read back ${seen.length} of ${queued}, ${rewritten} written twice`,
    );

  // Baseline: the same writes as 1,000 raw commits, one after another.
  const rawStart = performance.now();
  for (let n = 0; n < queued; n++) {
    await rawPost("/v1/documents/commit", token, {
      writes: [
        {
          op: "set",
          path: `chats/raw-offline/messages/q${n}`,
          data: {
            role: "user",
            content: `queued ${n}`,
            n,
            timestamp: { __op: "serverTimestamp" },
          },
        },
      ],
    });
  }
  const rawMs = performance.now() - rawStart;
  return {
    queueMs,
    restartMs,
    replayMs,
    rawMs,
    intact,
    count: seen.length,
    rewritten,
  };
}

try {
  const send = await sendLatency();
  const replay = await offlineReplay();
  const rawP50 = percentile(send.raw, 50);
  const row = (name: string, values: number[], target: string) => {
    const p50 = percentile(values, 50);
    return `| ${name} | ${ms(p50)} | ${ms(percentile(values, 99))} | ${(p50 / rawP50).toFixed(2)} | ${target} |`;
  };
  console.log("## cloud-client — writes, live delivery, offline replay\n");
  console.log(
    `Node ${process.version}, fake-indexeddb, real glimmet-cloud on loopback; ${rounds} rounds after ${warmup} warm-up, each round one send of 11 writes; a new conversation every ${turnsPerChat} sends.\n`,
  );
  console.log("| Measure | p50 ms | p99 ms | p50 / raw commit | Target |");
  console.log("| --- | --- | --- | --- | --- |");
  console.log(
    row("raw `fetch` commit of the 11 writes (baseline)", send.raw, ""),
  );
  console.log(
    row(
      "batch → own live query, pending copy",
      send.batch.map((r) => r.local),
      "< 5 ms",
    ),
  );
  console.log(
    row(
      "batch → own live query, confirmed",
      send.batch.map((r) => r.confirmed),
      "< 30 ms p50",
    ),
  );
  console.log(
    row(
      "11 single `setDoc`s (the chat's send today) → pending copy",
      send.single.map((r) => r.local),
      "< 5 ms",
    ),
  );
  console.log(
    row(
      "11 single `setDoc`s → all confirmed",
      send.single.map((r) => r.confirmed),
      "< 30 ms p50",
    ),
  );
  console.log("\n| Offline replay | ms | Target |");
  console.log("| --- | --- | --- |");
  console.log(
    `| queue ${queued} writes while the service is down (until a local read shows them) | ${replay.queueMs.toFixed(0)} | |`,
  );
  console.log(
    `| service restart (not counted) | ${replay.restartMs.toFixed(0)} | |`,
  );
  console.log(
    `| service back → all ${queued} committed | ${replay.replayMs.toFixed(0)} | < 2000 |`,
  );
  console.log(
    `| baseline: ${queued} raw single-write commits in sequence | ${replay.rawMs.toFixed(0)} | |`,
  );
  console.log(
    `| replay / baseline | ${(replay.replayMs / replay.rawMs).toFixed(2)} | |`,
  );
  console.log(
    `\nRead back after replay: ${replay.count} of ${queued} documents, ${replay.rewritten} written more than once — ${replay.intact ? "none lost or duplicated" : "**FAULT**"}.`,
  );
  if (failures.length) {
    console.log(`\n**Failures:** ${failures.join("; ")}`);
    process.exitCode = 1;
  }
} finally {
  await Promise.all(clients.map((c) => c.close()));
  await service.dispose();
}
