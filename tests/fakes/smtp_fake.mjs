// A loopback SMTP server for browser tests (RFC 5321 without TLS): EHLO,
// AUTH PLAIN and LOGIN against one account (535 otherwise), MAIL, RCPT,
// DATA, RSET, NOOP, QUIT. It keeps every accepted message; `failData` makes
// it refuse the next messages at the end of DATA with a 5xx reply.
import { createServer } from "node:net";

export async function startSmtpFake({ user, password }) {
  const messages = [];
  // Waiting callers, each told once enough messages have come.
  const waiting = new Set();
  const tellWaiting = () => {
    for (const waiter of [...waiting]) if (waiter()) waiting.delete(waiter);
  };
  let dataReply = "250 2.0.0 queued";
  const sockets = new Set();

  const server = createServer((socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => {});
    const say = (line) => socket.write(`${line}\r\n`);
    let buffer = "";
    let state = "command";
    let authUser = "";
    let mail = { from: "", to: [], lines: [] };
    const checkLogin = (name, secret) => {
      const ok = name === user && secret === password;
      say(
        ok
          ? "235 2.7.0 Authentication successful"
          : "535 5.7.8 Bad credentials",
      );
      if (ok) authUser = name;
      state = "command";
    };
    const onLine = (line) => {
      if (state === "data") {
        if (line === ".") {
          state = "command";
          if (dataReply.startsWith("250"))
            messages.push({
              user: authUser,
              from: mail.from,
              to: mail.to,
              data: mail.lines.join("\r\n"),
            });
          tellWaiting();
          say(dataReply);
          mail = { from: "", to: [], lines: [] };
        } else mail.lines.push(line.startsWith("..") ? line.slice(1) : line);
        return;
      }
      if (state === "plain") {
        const [, name, secret] = Buffer.from(line, "base64")
          .toString()
          .split("\0");
        return checkLogin(name, secret);
      }
      if (state === "login-user") {
        authUser = Buffer.from(line, "base64").toString();
        state = "login-password";
        return say("334 UGFzc3dvcmQ6");
      }
      if (state === "login-password")
        return checkLogin(authUser, Buffer.from(line, "base64").toString());
      const [verb, ...args] = line.split(" ");
      switch (verb.toUpperCase()) {
        case "EHLO":
          return say("250-fake.smtp\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME");
        case "HELO":
          return say("250 fake.smtp");
        case "AUTH": {
          const mechanism = (args[0] ?? "").toUpperCase();
          if (mechanism === "PLAIN" && args[1]) {
            const [, name, secret] = Buffer.from(args[1], "base64")
              .toString()
              .split("\0");
            return checkLogin(name, secret);
          }
          if (mechanism === "PLAIN") {
            state = "plain";
            return say("334 ");
          }
          if (mechanism === "LOGIN") {
            state = "login-user";
            return say("334 VXNlcm5hbWU6");
          }
          return say("504 5.5.4 Unrecognized authentication type");
        }
        case "MAIL":
          mail.from = line.replace(/^MAIL FROM:\s*/i, "");
          return say("250 2.1.0 OK");
        case "RCPT":
          mail.to.push(line.replace(/^RCPT TO:\s*/i, ""));
          return say("250 2.1.5 OK");
        case "DATA":
          state = "data";
          return say("354 End data with <CR><LF>.<CR><LF>");
        case "RSET":
          mail = { from: "", to: [], lines: [] };
          return say("250 2.0.0 OK");
        case "NOOP":
          return say("250 2.0.0 OK");
        case "QUIT":
          say("221 2.0.0 Bye");
          return socket.end();
        default:
          return say("500 5.5.2 Command not recognized");
      }
    };
    socket.on("data", (chunk) => {
      buffer += chunk.toString("utf8");
      let end;
      while ((end = buffer.indexOf("\r\n")) >= 0) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        onLine(line);
      }
    });
    say("220 fake.smtp ESMTP ready");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `smtp://127.0.0.1:${server.address().port}`,
    messages,
    /** The messages once there are at least `count`. */
    waitForMessages(count) {
      return new Promise((resolve) => {
        const ready = () =>
          messages.length >= count && (resolve(messages), true);
        if (!ready()) waiting.add(ready);
      });
    },
    failData(on = true) {
      dataReply = on ? "554 5.6.0 Message refused" : "250 2.0.0 queued";
    },
    async close() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
