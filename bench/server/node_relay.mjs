// The peer: the OpenAI chat relay as a minimal Node.js http server using
// fetch, for side-by-side figures. No token check (that only favours it).
import http from "node:http";

const upstream = process.env.OPENAI_BASE_URL;
const key = process.env.Open_Ai_Key;
const port = Number(process.env.PORT || 3100);

http
  .createServer(async (req, res) => {
    if (req.method !== "POST" || req.url !== "/api/openai/chat") {
      res.writeHead(404).end();
      return;
    }
    let body = "";
    for await (const chunk of req) body += chunk;
    try {
      const { messages, model = "gpt-4o-mini" } = JSON.parse(body || "{}");
      const answer = await fetch(`${upstream}/chat/completions`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${key}` },
        body: JSON.stringify({ model, messages }),
      });
      const data = await answer.json();
      res.setHeader("Content-Type", "application/json");
      if (!answer.ok) {
        res.writeHead(answer.status).end(JSON.stringify({ error: data?.error?.message }));
        return;
      }
      res.writeHead(200).end(JSON.stringify({ text: data.choices?.[0]?.message?.content }));
    } catch (error) {
      res.writeHead(500).end(JSON.stringify({ error: String(error) }));
    }
  })
  .listen(port, "127.0.0.1", function () {
    console.log(`node relay on ${this.address().port}`);
  });
