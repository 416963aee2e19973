// Starts the real account and document service (glimmet-cloud) for tests on
// a fresh data directory, and stops or restarts it on the same directory and
// port. Plain JavaScript so the UI's type check needs no Node types.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const uiRoot = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../../..",
);

export function cloudProgram() {
  const program =
    process.env.GLIMMET_CLOUD_PROGRAM ||
    path.resolve(uiRoot, "../build/bin/glimmet-cloud");
  if (!existsSync(program)) {
    throw new Error(
      `glimmet-cloud not found at ${program}: build it or set GLIMMET_CLOUD_PROGRAM`,
    );
  }
  return program;
}

function launch(program, dataDir, port, env) {
  const child = spawn(program, [], {
    cwd: dataDir,
    env: {
      ...process.env,
      ...env,
      CLOUD_DATA_DIR: dataDir,
      PORT: String(port),
      HOST: "127.0.0.1",
      SERVICE_ENV: "production",
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  const started = new Promise((resolve, reject) => {
    const read = (chunk) => {
      output += chunk;
      const match =
        /Cloud service running on http:\/\/localhost:(\d+)\/cloud/.exec(output);
      if (match) resolve(Number(match[1]));
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.once("exit", (code, signal) =>
      reject(new Error(`glimmet-cloud exited (${code ?? signal}): ${output}`)),
    );
  });
  return { child, started, output: () => output };
}

/**
 * @param {Record<string, string>} [env] extra settings (CLOUD_DAILY_WRITE_QUOTA, ...)
 */
export async function startCloud(env = {}) {
  const program = cloudProgram();
  const dataDir = mkdtempSync(path.join(tmpdir(), "glimmet-cloud-test-"));
  let running = launch(program, dataDir, 0, env);
  const port = await running.started;
  const stopRunning = async () => {
    if (running.child.exitCode !== null || running.child.signalCode !== null)
      return;
    running.child.kill("SIGTERM");
    await once(running.child, "exit");
  };
  return {
    baseUrl: `http://127.0.0.1:${port}/cloud`,
    port,
    dataDir,
    output: () => running.output(),
    /** Stops the service; its data stays for restart(). */
    stop: stopRunning,
    /** Starts it again on the same data and port. */
    async restart() {
      await stopRunning();
      // The port may take a moment to be free again after the stop.
      for (let attempt = 0; ; attempt++) {
        running = launch(program, dataDir, port, env);
        try {
          await running.started;
          return;
        } catch (error) {
          if (attempt >= 20) throw error;
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      }
    },
    /** Stops the service and removes its data. */
    async dispose() {
      await stopRunning();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
