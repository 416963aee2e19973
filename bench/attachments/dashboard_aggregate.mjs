// The developer dashboard's one pass over 10,000 feedback records (mixed
// with form records, which it skips), beside a naive peer that filters,
// sorts the whole list for the ten newest and counts per persona in
// separate passes. Node, median of 21 runs.
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const esbuild = await import(
  path.join(root, "ui/node_modules/esbuild/lib/main.js")
);
const built = await esbuild.build({
  entryPoints: [
    path.join(root, "ui/conversation/feedback/dashboard/aggregate.ts"),
  ],
  bundle: true,
  format: "esm",
  platform: "node",
  write: false,
});
const { aggregate, asVoteRecord } = await import(
  `data:text/javascript;base64,${Buffer.from(built.outputFiles[0].text).toString("base64")}`
);

const PERSONAS = [
  "flash",
  "pro",
  "thinking",
  "random",
  "chatgpt",
  "copilot",
  "deepseek",
  "claude",
  "llama",
  "grok",
];
const REASONS = ["Wrong", "Slow", "Hallucinated", "Other"];
const docs = Array.from({ length: 10_000 }, (_, i) =>
  i % 10 === 9
    ? [
        `f${i}`,
        { message: "form", category: "bug", timestamp: { seconds: 1.7e9 + i } },
      ]
    : [
        `v${i}`,
        {
          persona: PERSONAS[i % 10],
          feedbackType: i % 3 === 0 ? "bad" : "good",
          reason: i % 3 === 0 ? REASONS[i % 4] : undefined,
          timestamp: new Date(
            Date.UTC(2026, 0, 1) + ((i * 7919) % 10_000) * 60_000,
          ).toISOString(),
        },
      ],
);

function naive(all) {
  const votes = all
    .map(([id, d]) => ({ id, ...d }))
    .filter((d) => d.feedbackType);
  const newest = [...votes]
    .sort((a, b) => Date.parse(b.timestamp) - Date.parse(a.timestamp))
    .slice(0, 10);
  const perPersona = PERSONAS.map((p) => ({
    p,
    good: votes.filter((v) => v.persona === p && v.feedbackType === "good")
      .length,
    bad: votes.filter((v) => v.persona === p && v.feedbackType === "bad")
      .length,
  }));
  return { newest, perPersona };
}

function median(run) {
  const times = [];
  for (let i = 0; i < 21; i += 1) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[10];
}

const ours = median(() =>
  aggregate(docs.map(([id, d]) => asVoteRecord(id, d)).filter(Boolean)),
);
const peer = median(() => naive(docs));
console.log(
  `| 10,000 records (9,000 votes) | ${ours.toFixed(2)} ms | ${peer.toFixed(2)} ms | ${(peer / ours).toFixed(1)}x |`,
);
