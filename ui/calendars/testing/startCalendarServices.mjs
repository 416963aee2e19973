// Starts what calendar linking talks to, for tests and benchmarks: the
// loopback Google fakes (glimmet-fakes --calendar: consent page, token
// endpoint, Calendar API, control endpoint) and the real API service with
// its embedded account service, whose calendar relay may reach the fake.
// Plain JavaScript so the UI's type check needs no Node types.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import {
  builtProgram,
  repoRoot,
  settingLines,
  startProgram,
} from "../../foundation/testing/program.mjs";

/**
 * @param {{
 *   staticDir?: string,
 *   serverEnv?: Record<string, string>,
 *   beforeServer?: (google: Record<string, string>) => Promise<void>,
 * }} [options]
 */
export async function startCalendarServices(options = {}) {
  const work = mkdtempSync(path.join(tmpdir(), "glimmet-calendar-"));
  const stops = [];
  const cleanup = async () => {
    for (const stop of stops.reverse()) await stop();
    rmSync(work, { recursive: true, force: true });
  };
  try {
    const fakes = startProgram(
      builtProgram("glimmet-fakes", process.env.GLIMMET_FAKES_PROGRAM),
      ["calendar-user", "--calendar"],
      { cwd: work, ready: /CALENDAR_CONTROL_URL=.*\n/, timeoutMs: 60_000 },
    );
    stops.push(fakes.stop);
    await fakes.started;
    const google = settingLines(fakes.output());
    // A UI built with the fakes' addresses is built here, once they are known.
    if (options.beforeServer) await options.beforeServer(google);

    const server = startProgram(builtProgram("glimmet-server"), [], {
      cwd: work,
      env: {
        PATH: process.env.PATH ?? "",
        HOST: "127.0.0.1",
        PORT: "0",
        SERVICE_ENV: "production",
        STATIC_DIR: options.staticDir ?? path.join(repoRoot, "dist"),
        LOG_DIR: path.join(work, "logs"),
        CLOUD_DATA_DIR: path.join(work, "cloud"),
        GOOGLE_CALENDAR_CLIENT_ID: google.GOOGLE_CALENDAR_CLIENT_ID,
        CALENDAR_ALLOWED_ORIGINS: google.CALENDAR_ALLOWED_ORIGINS,
        ...(options.serverEnv ?? {}),
      },
      ready: /Server running on http:\/\/localhost:(\d+)/,
      timeoutMs: 60_000,
    });
    stops.push(server.stop);
    const [, port] = await server.started;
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
      serverLog: server.output,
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
