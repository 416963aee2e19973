// Fires N chat relays at once and waits for all of them:
//   node burst.mjs <url> <count> <token>
// Prints one JSON line: count, successes, total milliseconds.
import http from "node:http";

const [url, countText, token] = process.argv.slice(2);
const count = Number(countText);
const target = new URL(url);
const agent = new http.Agent({ keepAlive: false, maxSockets: Infinity });
const body = JSON.stringify({ messages: [{ role: "user", content: "Hello there" }] });

function one() {
  return new Promise((resolve) => {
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
          Authorization: `Bearer ${token}`,
        },
      },
      (res) => {
        let text = "";
        res.on("data", (c) => (text += c));
        res.on("end", () => resolve(res.statusCode === 200 && text.includes('"text"')));
      },
    );
    req.on("error", () => resolve(false));
    req.end(body);
  });
}

const started = performance.now();
const results = await Promise.all(Array.from({ length: count }, one));
const ms = performance.now() - started;
console.log(JSON.stringify({ count, ok: results.filter(Boolean).length, ms: Math.round(ms) }));
