// Opens N streamed chat relays at once and reads them to their end:
//   node stream_burst.mjs <url> <count> <token> <relay|direct> [clients]
// The streams can be spread over `clients` processes (default 1), so that one
// client's own event loop does not add to the times it measures.
// "relay" reads our delta events (glimmet-server and the Node peer speak
// the same); "direct" reads the provider fake's own chunks. Every piece of
// text is "<n>@<microseconds when the provider wrote it> ": each stream must
// bring 0, 1, 2, ... in order, and each piece's way from the provider to
// here is timed. Prints one JSON line.
import { spawn } from "node:child_process";
import http from "node:http";
import { fileURLToPath } from "node:url";

const [url, countText, token, mode = "relay", clientsText = "1"] = process.argv.slice(2);
const count = Number(countText);
const clients = Number(clientsText);
const child = process.env.STREAM_BURST_CHILD === "1";
const target = new URL(url);
const agent = new http.Agent({ keepAlive: true, maxSockets: Infinity });
const body = JSON.stringify({
  model: "gpt-4o-mini",
  messages: [{ role: "user", content: "Stream to me" }],
  ...(mode === "direct" ? { stream: true } : {}),
});
const nowMicros = () => (performance.timeOrigin + performance.now()) * 1000;

const latencies = [];
let lost = 0;

function texts(event, data) {
  if (mode === "direct") {
    if (data === "[DONE]") return [];
    const chunk = JSON.parse(data);
    const content = chunk.choices?.[0]?.delta?.content;
    return typeof content === "string" && content !== "" ? [content] : [];
  }
  return event === "delta" ? [JSON.parse(data).text] : [];
}

function one() {
  return new Promise((resolve) => {
    let expected = 0;
    let buffer = "";
    const req = http.request(
      {
        host: target.hostname,
        port: target.port,
        path: target.pathname,
        method: "POST",
        agent,
        headers: {
          "Content-Type": "application/json",
          "Content-Length": Buffer.byteLength(body),
          Accept: "text/event-stream",
          Authorization: `Bearer ${token}`,
        },
      },
      (res) => {
        res.setEncoding("utf8");
        res.on("data", (text) => {
          const arrived = nowMicros();
          buffer += text;
          let end;
          while ((end = buffer.indexOf("\n\n")) >= 0) {
            const block = buffer.slice(0, end);
            buffer = buffer.slice(end + 2);
            let event = "";
            let data = "";
            for (const line of block.split("\n")) {
              if (line.startsWith("event: ")) event = line.slice(7);
              else if (line.startsWith("data: ")) data += line.slice(6);
            }
            if (!data) continue;
            for (const piece of texts(event, data)) {
              const [n, sent] = piece.trim().split("@").map(Number);
              if (n !== expected) lost += 1;
              expected = n + 1;
              latencies.push(arrived - sent);
            }
          }
        });
        res.on("end", () => resolve({ ok: res.statusCode === 200, pieces: expected }));
      },
    );
    req.on("error", () => resolve({ ok: false, pieces: expected }));
    req.end(body);
  });
}

const summary = (all, results, lost, ms) => {
  all.sort((a, b) => a - b);
  const at = (q) => all[Math.min(all.length - 1, Math.floor(q * all.length))] / 1000;
  return {
    streams: results.length,
    ok: results.filter((r) => r.ok).length,
    pieces: all.length,
    perStream: [Math.min(...results.map((r) => r.pieces)), Math.max(...results.map((r) => r.pieces))],
    outOfOrderOrLost: lost,
    ms: Math.round(ms),
    pieceMs: { p50: +at(0.5).toFixed(3), p99: +at(0.99).toFixed(3), max: +at(1).toFixed(3) },
  };
};

const started = performance.now();
if (!child && clients > 1) {
  // Each child reads its share and hands back its raw figures.
  const shares = await Promise.all(
    Array.from({ length: clients }, (_, i) => {
      const share = Math.floor(count / clients) + (i < count % clients ? 1 : 0);
      const worker = spawn(
        process.execPath,
        [fileURLToPath(import.meta.url), url, String(share), token, mode, "1"],
        { env: { ...process.env, STREAM_BURST_CHILD: "1" }, stdio: ["ignore", "pipe", "inherit"] },
      );
      let out = "";
      worker.stdout.on("data", (text) => (out += text));
      return new Promise((resolve) => worker.on("exit", () => resolve(JSON.parse(out))));
    }),
  );
  const all = shares.flatMap((s) => s.latencies);
  const results = shares.flatMap((s) => s.results);
  const lostAll = shares.reduce((sum, s) => sum + s.lost, 0);
  console.log(JSON.stringify({ ...summary(all, results, lostAll, performance.now() - started), clients }));
} else {
  const results = await Promise.all(Array.from({ length: count }, one));
  const ms = performance.now() - started;
  if (child) console.log(JSON.stringify({ latencies, results, lost }));
  else console.log(JSON.stringify(summary(latencies, results, lost, ms)));
  agent.destroy();
}
