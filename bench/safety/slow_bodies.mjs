// Strangers holding memory: N connections each announce a large body and send
// it slowly (a chunk every tick), reconnecting when the server refuses or
// closes, while a prober asks for the health report on fresh connections and
// the server's resident memory is sampled. Prints one JSON line.
//   node slow_bodies.mjs <port> <server pid> [connections] [body MiB] [seconds] [guard MiB]
import fs from "node:fs";
import net from "node:net";

const [
  port,
  pid,
  connections = "2000",
  bodyMiB = "40",
  seconds = "60",
  guardMiB = "6000",
] = process.argv.slice(2);
const bodyBytes = Number(bodyMiB) * 1024 * 1024;
const chunk = Buffer.alloc(16 * 1024, 0x41); // "AAAA": base64 text inside the JSON string
const tickMs = Number(process.env.TICK_MS ?? 10); // 16 KiB a tick: 1.6 MB/s at 10 ms
const head =
  `POST /api/extract-document HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n` +
  `Content-Length: ${bodyBytes}\r\n\r\n`;
const prefix = Buffer.from('{"fileName":"big.pdf","fileBase64":"');
const suffix = Buffer.from('"}');

const stats = {
  opened: 0,
  refused503: 0,
  answered: 0,
  resets: 0,
  bytesSent: 0,
};
let stopping = false;

function upload() {
  if (stopping) return;
  const socket = net.connect({ port: Number(port), host: "127.0.0.1" });
  socket.setNoDelay(true);
  let headSent = false;
  let bodySent = 0;
  let suffixSent = false;
  let timer = null;
  let firstBytes = "";
  stats.opened++;
  const body = bodyBytes - prefix.length - suffix.length;
  const write = (piece) => {
    socket.write(piece);
    stats.bytesSent += piece.length;
  };
  // One piece per tick, and none while the last one still waits: a server
  // that does not read holds the client back, as TCP would.
  const tick = () => {
    if (socket.destroyed || socket.writableLength > 0) return;
    if (!headSent) {
      headSent = true;
      write(Buffer.concat([Buffer.from(head), prefix]));
    } else if (bodySent < body) {
      const piece = chunk.subarray(0, Math.min(chunk.length, body - bodySent));
      bodySent += piece.length;
      write(piece);
    } else if (!suffixSent) {
      suffixSent = true;
      write(suffix);
    }
  };
  socket.on("connect", () => {
    tick();
    timer = setInterval(tick, tickMs);
  });
  // An answer ends the upload (the server keeps the connection open).
  socket.on("data", (data) => {
    if (firstBytes.length < 16) firstBytes += data.toString("latin1");
    if (firstBytes.length >= 12) socket.destroy();
  });
  const done = (hadError) => {
    clearInterval(timer);
    if (firstBytes.startsWith("HTTP/1.1 503")) stats.refused503++;
    else if (firstBytes.startsWith("HTTP/1.1")) stats.answered++;
    else if (hadError) stats.resets++;
    setImmediate(upload);
  };
  socket.on("error", () => {});
  socket.on("close", done);
}

const latencies = [];
let probeFailures = 0;
function probe() {
  if (stopping) return;
  const started = process.hrtime.bigint();
  const socket = net.connect({ port: Number(port), host: "127.0.0.1" }, () =>
    socket.write(
      "GET /api/diagnostics/health HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n",
    ),
  );
  let reply = "";
  socket.on("data", (d) => (reply += d.toString("latin1")));
  socket.on("error", () => {});
  socket.on("close", () => {
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    if (reply.startsWith("HTTP/1.1 200")) latencies.push(ms);
    else probeFailures++;
    setTimeout(probe, 20);
  });
}

function residentMiB() {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
  } catch {
    return NaN;
  }
}

let peak = 0;
let guardHitAt = null;
const startedAt = Date.now();
const sampler = setInterval(() => {
  const rss = residentMiB();
  if (rss > peak) peak = rss;
  if (rss > Number(guardMiB) && guardHitAt === null) {
    guardHitAt = (Date.now() - startedAt) / 1000;
    finish();
  }
}, 100);

for (let i = 0; i < Number(connections); i++) setTimeout(upload, (i % 200) * 5);
setTimeout(probe, 1000);
const end = setTimeout(finish, Number(seconds) * 1000);

function finish() {
  if (stopping) return;
  stopping = true;
  clearTimeout(end);
  clearInterval(sampler);
  latencies.sort((a, b) => a - b);
  const at = (q) =>
    latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  console.log(
    JSON.stringify({
      connections: Number(connections),
      bodyMiB: Number(bodyMiB),
      seconds: guardHitAt ?? Number(seconds),
      stoppedByGuardAtSeconds: guardHitAt,
      peakRssMiB: Math.round(peak),
      health: {
        answered: latencies.length,
        failed: probeFailures,
        p50ms: +at(0.5)?.toFixed(2),
        p99ms: +at(0.99)?.toFixed(2),
        maxMs: +latencies.at(-1)?.toFixed(2),
      },
      uploads: stats,
    }),
  );
  process.exit(0);
}
