// The peer for streamed relays: a minimal Node.js http server that asks the
// OpenAI-compatible provider for a stream with fetch and pipes each piece of
// text on as the same delta events glimmet-server sends, waiting for the
// caller to drain. No token check (that only favours it).
import http from "node:http";

const upstream = process.env.OPENAI_BASE_URL;
const key = process.env.Open_Ai_Key;
const port = Number(process.env.PORT || 3100);

const write = (res, text) =>
  res.write(text) ? undefined : new Promise((resolve) => res.once("drain", resolve));

http
  .createServer(async (req, res) => {
    let body = "";
    for await (const chunk of req) body += chunk;
    const controller = new AbortController();
    res.on("close", () => controller.abort());
    try {
      const { messages, model = "gpt-4o-mini" } = JSON.parse(body || "{}");
      const answer = await fetch(`${upstream}/chat/completions`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${key}` },
        body: JSON.stringify({ model, messages, stream: true }),
        signal: controller.signal,
      });
      res.writeHead(200, { "Content-Type": "text/event-stream; charset=utf-8" });
      const decoder = new TextDecoder();
      let buffer = "";
      let text = "";
      for await (const bytes of answer.body) {
        buffer += decoder.decode(bytes, { stream: true });
        let end;
        while ((end = buffer.indexOf("\n\n")) >= 0) {
          const data = buffer.slice(0, end).replace(/^data: /, "");
          buffer = buffer.slice(end + 2);
          if (data === "[DONE]") continue;
          const piece = JSON.parse(data).choices?.[0]?.delta?.content;
          if (!piece) continue;
          text += piece;
          await write(res, `event: delta\ndata: ${JSON.stringify({ text: piece })}\n\n`);
        }
      }
      res.end(`event: done\ndata: ${JSON.stringify({ text })}\n\n`);
    } catch (error) {
      res.end(`event: error\ndata: ${JSON.stringify({ error: String(error), status: 500 })}\n\n`);
    }
  })
  .listen(port, "127.0.0.1", function () {
    console.log(`node stream relay on ${this.address().port}`);
  });
