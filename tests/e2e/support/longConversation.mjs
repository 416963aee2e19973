// A long conversation written straight to the cloud as the signed-in member
// of `page` (the cloud client script `clientScript` is run in the page):
// `turns` prompts, each answered by the ten personas. Prompt n reads
// "Question number n: how does this work?"; persona p's reply to it starts
// "**p** on question n:".
import { PERSONAS } from "./services.mjs";

export async function writeLongConversation(page, clientScript, options) {
  await page.evaluate(clientScript);
  return page.evaluate(
    async ({ turns, chat, title, personas }) => {
      const client = glimmetCloudTest.open();
      const uid = await new Promise((resolve) =>
        client.auth.onUserChanged((user) => user && resolve(user.uid)),
      );
      const token = await client.auth.getIdToken();
      const base = Math.floor(Date.now() / 1000) - turns * 60;
      const at = (second, n) => ({
        seconds: second,
        nanoseconds: n * 1_000_000,
      });
      const reply = (turn, persona) =>
        `**${persona}** on question ${turn}: a reply of a few lines, with a list.\n\n` +
        `- first point about the topic\n- second point, a little longer than the first\n` +
        `- third point\n\nAnd a closing sentence to make it read like a real answer.`;
      const writes = [
        {
          op: "set",
          path: `chats/${chat}`,
          data: {
            userId: uid,
            title,
            createdAt: at(base, 0),
            updatedAt: at(base + turns * 60, 0),
          },
        },
      ];
      for (let turn = 0; turn < turns; turn++) {
        const requestId = `long-${turn}`;
        const second = base + turn * 60;
        const id = `t${String(turn).padStart(4, "0")}`;
        writes.push({
          op: "set",
          path: `chats/${chat}/messages/${id}-user`,
          data: {
            role: "user",
            content: `Question number ${turn}: how does this work?`,
            timestamp: at(second, 0),
            requestId,
          },
        });
        personas.forEach((persona, i) =>
          writes.push({
            op: "set",
            path: `chats/${chat}/messages/${id}-${persona}`,
            data: {
              role: "ai",
              persona,
              content: reply(turn, persona),
              status: "done",
              timestamp: at(second, i + 1),
              requestId,
            },
          }),
        );
      }
      const call = (what, body) =>
        fetch(`${location.origin}/cloud/v1/documents/${what}`, {
          method: "POST",
          headers: {
            "Content-Type": "application/json",
            Authorization: `Bearer ${token}`,
          },
          body: JSON.stringify(body),
        });
      for (let i = 0; i < writes.length; i += 500) {
        const response = await call("commit", {
          writes: writes.slice(i, i + 500),
        });
        if (!response.ok) throw new Error(await response.text());
      }
      // A raw query of the whole conversation, answer parsed: how long the
      // data alone takes to reach the page.
      const queryStart = performance.now();
      const answer = await call("query", {
        collection: `chats/${chat}/messages`,
        orderBy: [{ field: "timestamp", direction: "asc" }],
      }).then((response) => response.json());
      const rawQuery = performance.now() - queryStart;
      await client.close();
      return { count: writes.length, read: answer.documents.length, rawQuery };
    },
    {
      chat: "long-conversation",
      title: "Long conversation",
      personas: PERSONAS,
      ...options,
    },
  );
}
