// Starts the real account and document service (glimmet-cloud) for tests on
// a fresh data directory, and stops or restarts it on the same directory and
// port. Plain JavaScript so the UI's type check needs no Node types.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { builtProgram, startProgram } from "../../testing/program.mjs";

export const cloudProgram = () =>
  builtProgram("glimmet-cloud", process.env.GLIMMET_CLOUD_PROGRAM);

const launch = (program, dataDir, port, env) =>
  startProgram(program, [], {
    cwd: dataDir,
    env: {
      ...process.env,
      ...env,
      CLOUD_DATA_DIR: dataDir,
      PORT: String(port),
      HOST: "127.0.0.1",
      SERVICE_ENV: "production",
    },
    ready: /Cloud service running on http:\/\/localhost:(\d+)\/cloud/,
  });

/**
 * @param {Record<string, string>} [env] extra settings (CLOUD_DAILY_WRITE_QUOTA, ...)
 */
export async function startCloud(env = {}) {
  const program = cloudProgram();
  const dataDir = mkdtempSync(path.join(tmpdir(), "glimmet-cloud-test-"));
  let running = launch(program, dataDir, 0, env);
  const port = Number((await running.started)[1]);
  return {
    baseUrl: `http://127.0.0.1:${port}/cloud`,
    port,
    dataDir,
    output: () => running.output(),
    /** Stops the service; its data stays for restart(). */
    stop: () => running.stop(),
    /** Starts it again on the same data and port. */
    async restart() {
      await running.stop();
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
      await running.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
