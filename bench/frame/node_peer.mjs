// The peer the API service frame replaces: Node's http server answering the
// same health JSON, logging a line per request, and (for any other path)
// verifying an RS256 bearer token with node:crypto before answering 404.
import http from "node:http";
import crypto from "node:crypto";

const port = Number(process.env.PORT ?? 3100);
const jwksUrl = process.env.JWKS_URL;
const health = JSON.stringify({
  "Gemini Flash": { status: "not_configured", detail: "No API Key", type: "api" },
  Llama: { status: "not_configured", detail: "No API Key", type: "api" },
  Claude: { status: "not_configured", detail: "No API Key", type: "api" },
  OpenAI: { status: "not_configured", detail: "No API Key", type: "api" },
  DeepSeek: { status: "not_configured", detail: "No API Key", type: "api" },
  Grok: { status: "not_configured", detail: "No API Key", type: "api" },
  "Google Calendar": { status: "not_configured", detail: "Not Configured", type: "service" },
  Maps: { status: "not_configured", detail: "Not Configured", type: "service" },
  Weather: { status: "not_configured", detail: "Not Configured", type: "service" },
});

const keys = new Map();
if (jwksUrl) {
  const set = await (await fetch(jwksUrl)).json();
  for (const jwk of set.keys) keys.set(jwk.kid, crypto.createPublicKey({ key: jwk, format: "jwk" }));
}

function verify(token) {
  const [h, p, s] = token.split(".");
  if (!s) return null;
  const header = JSON.parse(Buffer.from(h, "base64url"));
  const key = keys.get(header.kid);
  if (header.alg !== "RS256" || !key) return null;
  const ok = crypto.verify("RSA-SHA256", Buffer.from(`${h}.${p}`), key, Buffer.from(s, "base64url"));
  if (!ok) return null;
  const claims = JSON.parse(Buffer.from(p, "base64url"));
  return claims.exp * 1000 > Date.now() ? claims : null;
}

http
  .createServer((req, res) => {
    const started = Date.now();
    res.on("finish", () =>
      console.log(`[${new Date().toISOString()}] ${req.method} ${req.url} ${res.statusCode} (${Date.now() - started}ms)`),
    );
    if (req.url === "/api/diagnostics/health") {
      res.writeHead(200, { "Content-Type": "application/json; charset=utf-8" });
      res.end(health);
      return;
    }
    const match = /^bearer\s+(\S+)$/i.exec(req.headers.authorization ?? "");
    if (!match || !verify(match[1])) {
      res.writeHead(401, { "Content-Type": "application/json; charset=utf-8" });
      res.end('{"error":"INVALID_AUTH"}');
      return;
    }
    res.writeHead(404, { "Content-Type": "application/json; charset=utf-8" });
    res.end(JSON.stringify({ error: "ENDPOINT_NOT_FOUND", message: `The API endpoint ${req.method} ${req.url} does not exist.` }));
  })
  .listen(port, "127.0.0.1");
