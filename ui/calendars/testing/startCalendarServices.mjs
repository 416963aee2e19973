// Starts what calendar linking talks to, for tests and benchmarks: the
// loopback Google fakes (glimmet-fakes --calendar: consent page, token
// endpoint, Calendar API, control endpoint) and the real API service with
// its embedded account service, whose calendar relay may reach the fake.
// Plain JavaScript so the UI's type check needs no Node types.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../../..",
);
const binDir = process.env.GLIMMET_BIN_DIR ?? path.join(root, "build/bin");

function program(name) {
  const file = path.join(binDir, name);
  if (!existsSync(file))
    throw new Error(`${file} not found: build it or set GLIMMET_BIN_DIR`);
  return file;
}

function start(file, args, env, cwd, ready) {
  const child = spawn(file, args, {
    cwd,
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  let guard;
  const found = new Promise((resolve, reject) => {
    guard = setTimeout(() => {
      child.kill("SIGTERM");
      reject(new Error(`${file} did not start: ${output}`));
    }, 60_000);
    const read = (chunk) => {
      output = (output + chunk).slice(-200_000);
      const match = ready.exec(output);
      if (match) {
        clearTimeout(guard);
        resolve(match);
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.once("exit", (code) => {
      clearTimeout(guard);
      reject(new Error(`${file} exited with ${code}: ${output}`));
    });
  });
  return { child, found, output: () => output };
}

async function stop(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill("SIGTERM");
  await once(child, "exit");
}

function settingsOf(output) {
  return Object.fromEntries(
    output
      .split("\n")
      .filter((line) => /^[A-Z_]+=/.test(line))
      .map((line) => [
        line.slice(0, line.indexOf("=")),
        line.slice(line.indexOf("=") + 1),
      ]),
  );
}

/**
 * @param {{
 *   staticDir?: string,
 *   serverEnv?: Record<string, string>,
 *   beforeServer?: (google: Record<string, string>) => Promise<void>,
 * }} [options]
 */
export async function startCalendarServices(options = {}) {
  const work = mkdtempSync(path.join(tmpdir(), "glimmet-calendar-"));
  const children = [];
  const cleanup = async () => {
    for (const child of children.reverse()) await stop(child);
    rmSync(work, { recursive: true, force: true });
  };
  try {
    const fakes = start(
      program("glimmet-fakes"),
      ["calendar-user", "--calendar"],
      process.env,
      work,
      /CALENDAR_CONTROL_URL=.*\n/,
    );
    children.push(fakes.child);
    await fakes.found;
    const google = settingsOf(fakes.output());
    // A UI built with the fakes' addresses is built here, once they are known.
    if (options.beforeServer) await options.beforeServer(google);

    const server = start(
      program("glimmet-server"),
      [],
      {
        PATH: process.env.PATH ?? "",
        HOST: "127.0.0.1",
        PORT: "0",
        SERVICE_ENV: "production",
        STATIC_DIR: options.staticDir ?? path.join(root, "dist"),
        LOG_DIR: path.join(work, "logs"),
        CLOUD_DATA_DIR: path.join(work, "cloud"),
        GOOGLE_CALENDAR_CLIENT_ID: google.GOOGLE_CALENDAR_CLIENT_ID,
        CALENDAR_ALLOWED_ORIGINS: google.CALENDAR_ALLOWED_ORIGINS,
        ...(options.serverEnv ?? {}),
      },
      work,
      /Server running on http:\/\/localhost:(\d+)/,
    );
    children.push(server.child);
    const port = (await server.found)[1];
    const control = google.CALENDAR_CONTROL_URL;

    const call = async (method, route, body) => {
      const response = await fetch(`${control}${route}`, {
        method,
        ...(body === undefined ? {} : { body: JSON.stringify(body) }),
      });
      if (!response.ok)
        throw new Error(
          `${method} ${route}: ${response.status} ${await response.text()}`,
        );
      return response.json();
    };

    return {
      url: `http://127.0.0.1:${port}`,
      google,
      serverLog: () => server.output(),
      consentAs: (email, sub = `sub-${email.split("@")[0]}`, name = "") =>
        call("POST", "/consent", { email, sub, name }),
      decline: () => call("POST", "/consent", { decline: true }),
      addEvent: async (email, event) =>
        (await call("POST", "/calendar/events", { email, event })).id,
      eventsOf: (email) =>
        call("GET", `/calendar/events?email=${encodeURIComponent(email)}`),
      failTokensOf: (email, status) =>
        call("POST", "/calendar/fail", { email, status }),
      heal: () => call("POST", "/calendar/heal", {}),
      delay: (ms) => call("POST", "/calendar/delay", { ms }),
      calendarRequests: () => call("GET", "/calendar/requests"),
      stop: cleanup,
    };
  } catch (error) {
    await cleanup();
    throw error;
  }
}
