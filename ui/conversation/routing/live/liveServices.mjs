// Starts the real API service against the loopback provider fakes, for the
// routing tests: glimmet-fakes (identity provider and every chat provider)
// and glimmet-server pointed at them. Binaries come from GLIMMET_BIN_DIR,
// by default the build's bin folder.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../../../..",
);
const binDir = process.env.GLIMMET_BIN_DIR ?? path.join(root, "build/bin");

/** Collects the child's output; resolves with the first match of `pattern`. */
function watchOutput(child, stream, pattern) {
  let output = "";
  const found = new Promise((resolve, reject) => {
    stream.on("data", (chunk) => {
      output += chunk;
      const match = pattern.exec(output);
      if (match) resolve(match);
    });
    child.once("exit", (code) =>
      reject(new Error(`${child.spawnfile} exited with ${code}: ${output}`)),
    );
  });
  return { found, output: () => output };
}

async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill("SIGTERM");
  await once(child, "exit");
}

export async function startLiveServices() {
  const fakes = spawn(
    path.join(binDir, "glimmet-fakes"),
    ["live-user", "--providers"],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const fakesOut = watchOutput(fakes, fakes.stdout, /FAKES_CONTROL_URL=.*\n/);
  // A build from before the provider fakes takes "--providers" for a user id
  // and never prints their settings: say so instead of waiting forever.
  let guard;
  const tooOld = new Promise((_, reject) => {
    guard = setTimeout(
      () =>
        reject(
          new Error(
            `${binDir}/glimmet-fakes printed no provider settings; rebuild it (target glimmet-fakes) or set GLIMMET_BIN_DIR`,
          ),
        ),
      15_000,
    );
  });
  try {
    await Promise.race([fakesOut.found, tooOld]);
  } catch (error) {
    await stop(fakes);
    throw error;
  } finally {
    clearTimeout(guard);
  }
  const settings = Object.fromEntries(
    fakesOut
      .output()
      .split("\n")
      .filter((line) => line.includes("="))
      .map((line) => [
        line.slice(0, line.indexOf("=")),
        line.slice(line.indexOf("=") + 1),
      ]),
  );

  // A scratch working folder: no .env of the checkout, logs kept apart.
  const work = mkdtempSync(path.join(os.tmpdir(), "glimmet-routing-"));
  const server = spawn(path.join(binDir, "glimmet-server"), [], {
    cwd: work,
    // Only what the test sets: no provider key of the machine leaks in.
    env: {
      PATH: process.env.PATH ?? "",
      HOST: "127.0.0.1",
      PORT: "0",
      LOG_DIR: path.join(work, "logs"),
      STATIC_DIR: work,
      IDENTITY_JWKS_URL: settings.JWKS_URL,
      IDENTITY_ISSUER: settings.ISSUER,
      IDENTITY_AUDIENCE: settings.AUDIENCE,
      GEMINI_BASE_URL: settings.GEMINI_BASE_URL,
      GEMINI_API_KEY: settings.GEMINI_API_KEY,
      OPENAI_BASE_URL: settings.OPENAI_BASE_URL,
      Open_Ai_Key: settings.Open_Ai_Key,
      DEEPSEEK_BASE_URL: settings.DEEPSEEK_BASE_URL,
      Deepseek_API_Key: settings.Deepseek_API_Key,
      ANTHROPIC_BASE_URL: settings.ANTHROPIC_BASE_URL,
      Claude_API_Key: settings.Claude_API_Key,
      GROQ_BASE_URL: settings.GROQ_BASE_URL,
      GROQ_API_KEY: settings.GROQ_API_KEY,
      XAI_BASE_URL: settings.XAI_BASE_URL,
      XAI_API_KEY: settings.XAI_API_KEY,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  // Both streams are drained all along: the relays log a lot.
  let serverErrors = "";
  server.stderr.on("data", (chunk) => {
    serverErrors = (serverErrors + chunk).slice(-20_000);
  });
  const serverOut = watchOutput(
    server,
    server.stdout,
    /Server running on http:\/\/localhost:(\d+)/,
  );
  let port;
  try {
    port = (await serverOut.found)[1];
  } catch (error) {
    await stop(fakes);
    rmSync(work, { recursive: true, force: true });
    throw error;
  }

  return {
    apiOrigin: `http://127.0.0.1:${port}`,
    token: settings.TOKEN,
    controlUrl: settings.FAKES_CONTROL_URL,
    serverLog: () => serverOut.output() + serverErrors,
    async stop() {
      await stop(server);
      await stop(fakes);
      rmSync(work, { recursive: true, force: true });
    },
  };
}
