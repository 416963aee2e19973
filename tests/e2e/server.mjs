// Starts the real glimmet-server on a free port for browser tests.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../..",
);

export async function startServer(env = {}) {
  const child = spawn(path.join(root, "build/bin/glimmet-server"), [], {
    cwd: root,
    env: {
      ...process.env,
      SERVICE_ENV: "production",
      HOST: "127.0.0.1",
      PORT: "0",
      STATIC_DIR: path.join(root, "dist"),
      LOG_DIR: path.join(root, "build/e2e-logs"),
      // Every server starts with empty accounts and documents.
      CLOUD_DATA_DIR: mkdtempSync(path.join(os.tmpdir(), "glimmet-e2e-cloud-")),
      ...env,
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let output = "";
  const port = await new Promise((resolve, reject) => {
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const match = /Server running on http:\/\/localhost:(\d+)/.exec(output);
      if (match) resolve(Number(match[1]));
    });
    child.once("exit", (code) =>
      reject(new Error(`server exited with ${code}: ${output}`)),
    );
  });
  return {
    url: `http://127.0.0.1:${port}`,
    log: () => output,
    async stop() {
      child.kill("SIGTERM");
      await once(child, "exit");
    },
  };
}

export async function launchBrowser() {
  const { chromium } = await import(
    path.join(root, "ui/node_modules/playwright-core/index.mjs")
  );
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// The UI's cloud client as one script for a page (window.glimmetCloudTest),
// so tests can sign in or write documents from inside the browser.
export async function bundleCloudClient() {
  const esbuild = await import(
    path.join(root, "ui/node_modules/esbuild/lib/main.js")
  );
  const bundle = await esbuild.build({
    entryPoints: [
      path.join(root, "ui/foundation/cloud/testing/browserEntry.ts"),
    ],
    bundle: true,
    format: "iife",
    target: "es2022",
    write: false,
  });
  return bundle.outputFiles[0].text;
}
