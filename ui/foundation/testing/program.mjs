// Starts one of our built programs for a test: both output pipes drained
// into a kept tail, the start awaited until the output says it is ready, and
// a stop that waits for the exit. A program that never gets ready fails the
// run instead of hanging it. Plain JavaScript, shared by the UI's tests, the
// browser tests and the benchmarks.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../../..",
);

/**
 * The path of a built program: `override` when set (a test setting such as
 * GLIMMET_CLOUD_PROGRAM), else GLIMMET_BIN_DIR (default build/bin) / `name`.
 */
export function builtProgram(name, override) {
  const binDir =
    process.env.GLIMMET_BIN_DIR || path.join(repoRoot, "build/bin");
  const program = override || path.join(binDir, name);
  if (!existsSync(program))
    throw new Error(`${name} not found at ${program}: build it first`);
  return program;
}

/**
 * `ready` is a RegExp for the output or a function of the output; its first
 * truthy result is what `started` resolves to.
 */
export function startProgram(
  program,
  args,
  { env = process.env, cwd, ready, timeoutMs = 30_000 },
) {
  const child = spawn(program, args, {
    cwd,
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const name = path.basename(program);
  let output = "";
  const started = new Promise((resolve, reject) => {
    const guard = setTimeout(() => {
      child.kill("SIGTERM");
      reject(new Error(`${name} did not start: ${output}`));
    }, timeoutMs);
    const read = (chunk) => {
      output = (output + chunk).slice(-50_000);
      const found =
        typeof ready === "function" ? ready(output) : ready.exec(output);
      if (found) {
        clearTimeout(guard);
        resolve(found);
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.once("exit", (code, signal) => {
      clearTimeout(guard);
      reject(new Error(`${name} exited (${code ?? signal}): ${output}`));
    });
  });
  return {
    child,
    started,
    output: () => output,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = once(child, "exit");
      child.kill("SIGTERM");
      await exited;
    },
  };
}

/** `KEY=value` lines of a program's output, as settings. */
export function settingLines(output) {
  return Object.fromEntries(
    output
      .split("\n")
      .filter((line) => /^[A-Za-z_]+=/.test(line))
      .map((line) => [
        line.slice(0, line.indexOf("=")),
        line.slice(line.indexOf("=") + 1),
      ]),
  );
}

/** Runs a program to its end: its exit code and its output. */
export async function runProgram(program, args, { env = process.env, cwd }) {
  const child = spawn(program, args, {
    cwd,
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const [code] = await once(child, "exit");
  return { code, output };
}
