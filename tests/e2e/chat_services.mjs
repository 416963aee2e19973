// The real services behind a chat in the browser: the provider fakes, the
// API service serving the built UI and the account and document service
// under /cloud. Binaries come from GLIMMET_BIN_DIR (default build/bin).
// A server built without the embedded cloud is paired with a standalone
// glimmet-cloud, which the browser then reaches through the same origin.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../..",
);
const binDir = process.env.GLIMMET_BIN_DIR ?? path.join(root, "build/bin");

function start(program, args, env, cwd, ready) {
  const child = spawn(program, args, {
    cwd,
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  let guard;
  const found = new Promise((resolve, reject) => {
    // A program that never reports itself ready fails the run instead of hanging it.
    guard = setTimeout(() => {
      child.kill("SIGTERM");
      reject(new Error(`${program} did not start: ${output}`));
    }, 30_000);
    const read = (chunk) => {
      output = (output + chunk).slice(-50_000);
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
      reject(new Error(`${program} exited with ${code}: ${output}`));
    });
  });
  return { child, found, output: () => output };
}

async function stop(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill("SIGTERM");
  await once(child, "exit");
}

const PROVIDER_SETTINGS = [
  "GEMINI_BASE_URL",
  "GEMINI_API_KEY",
  "OPENAI_BASE_URL",
  "Open_Ai_Key",
  "DEEPSEEK_BASE_URL",
  "Deepseek_API_Key",
  "ANTHROPIC_BASE_URL",
  "Claude_API_Key",
  "GROQ_BASE_URL",
  "GROQ_API_KEY",
  "XAI_BASE_URL",
  "XAI_API_KEY",
];

export async function startChatServices() {
  const work = mkdtempSync(path.join(tmpdir(), "glimmet-chat-e2e-"));
  const children = [];
  const cleanup = async () => {
    for (const child of children.reverse()) await stop(child);
    rmSync(work, { recursive: true, force: true });
  };
  try {
    const fakes = start(
      path.join(binDir, "glimmet-fakes"),
      ["chat-user", "--providers"],
      process.env,
      work,
      /FAKES_CONTROL_URL=.*\n/,
    );
    children.push(fakes.child);
    await fakes.found;
    const settings = Object.fromEntries(
      fakes
        .output()
        .split("\n")
        .filter((line) => /^[A-Za-z_]+=/.test(line))
        .map((line) => [
          line.slice(0, line.indexOf("=")),
          line.slice(line.indexOf("=") + 1),
        ]),
    );

    const serverEnv = (identity) => ({
      PATH: process.env.PATH ?? "",
      HOST: "127.0.0.1",
      PORT: "0",
      SERVICE_ENV: "production",
      STATIC_DIR: path.join(root, "dist"),
      LOG_DIR: path.join(work, "logs"),
      CLOUD_DATA_DIR: path.join(work, "cloud"),
      ...Object.fromEntries(
        PROVIDER_SETTINGS.map((name) => [name, settings[name] ?? ""]),
      ),
      ...identity,
    });
    const launchServer = async (identity) => {
      const server = start(
        path.join(binDir, "glimmet-server"),
        [],
        serverEnv(identity),
        work,
        /Server running on http:\/\/localhost:(\d+)/,
      );
      children.push(server.child);
      const port = (await server.found)[1];
      return { server, url: `http://127.0.0.1:${port}` };
    };

    let { server, url } = await launchServer({});
    let cloudUrl = null;
    // The page fallback answers any unknown path with HTML: ask for JSON keys.
    const keys = await fetch(`${url}/cloud/v1/jwks.json`);
    const embedded =
      keys.ok && (keys.headers.get("content-type") ?? "").includes("json");
    if (!embedded) {
      const program =
        process.env.GLIMMET_CLOUD_PROGRAM ?? path.join(binDir, "glimmet-cloud");
      if (!existsSync(program))
        throw new Error(`${url} serves no /cloud and ${program} is missing`);
      const cloud = start(
        program,
        [],
        {
          ...process.env,
          CLOUD_DATA_DIR: path.join(work, "cloud"),
          PORT: "0",
          HOST: "127.0.0.1",
          SERVICE_ENV: "production",
        },
        work,
        /Cloud service running on http:\/\/localhost:(\d+)\/cloud/,
      );
      children.push(cloud.child);
      cloudUrl = `http://127.0.0.1:${(await cloud.found)[1]}`;
      await stop(server.child);
      ({ server, url } = await launchServer({
        IDENTITY_JWKS_URL: `${cloudUrl}/cloud/v1/jwks.json`,
        IDENTITY_ISSUER: "glimmet-cloud",
        IDENTITY_AUDIENCE: "glimmet-den",
      }));
    }

    return {
      url,
      controlUrl: settings.FAKES_CONTROL_URL,
      serverLog: () => server.output(),
      /** Lets a page on `url` reach a standalone cloud service under /cloud. */
      async connect(context) {
        if (!cloudUrl) return;
        await context.route(`${url}/cloud/**`, async (route) => {
          const request = route.request();
          const target = request.url().replace(url, cloudUrl);
          // Forwarded as the same-origin request the page made.
          const headers = { ...(await request.allHeaders()), origin: cloudUrl };
          try {
            const response = await route.fetch({
              url: target,
              headers,
              timeout: 60_000,
            });
            await route.fulfill({ response });
          } catch {
            await route.abort().catch(() => {});
          }
        });
      },
      stop: cleanup,
    };
  } catch (error) {
    await cleanup();
    throw error;
  }
}

/** Scripts the next answer of one provider fake. */
export async function scriptProvider(controlUrl, name, status, body) {
  const response = await fetch(`${controlUrl}/script/${name}`, {
    method: "POST",
    body: JSON.stringify({ status, body }),
  });
  if (!response.ok) throw new Error(`script of ${name}: ${response.status}`);
}
