// Opens N keep-alive connections, sends one request on each, then holds them
// idle so the server's resident memory can be read with all of them open.
import net from "node:net";

const [port, count = "1000", holdSeconds = "5"] = process.argv.slice(2);
let answered = 0;
const sockets = [];
await new Promise((resolve) => {
  for (let i = 0; i < Number(count); i++) {
    const socket = net.connect(Number(port), "127.0.0.1", () =>
      socket.write("GET /api/diagnostics/health HTTP/1.1\r\nHost: localhost\r\n\r\n"),
    );
    socket.once("data", () => {
      if (++answered === Number(count)) resolve();
    });
    socket.on("error", () => {});
    sockets.push(socket);
  }
});
console.log(`open=${answered}`);
await new Promise((r) => setTimeout(r, Number(holdSeconds) * 1000));
for (const s of sockets) s.destroy();
