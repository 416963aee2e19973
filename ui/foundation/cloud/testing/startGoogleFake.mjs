// Starts the loopback identity-token fake (glimmet-fakes from tests/fakes)
// that stands in for Google: it publishes a JWK set and hands out one signed
// identity token for the given user.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const uiRoot = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../../..",
);

export async function startGoogleFake(user) {
  const program =
    process.env.GLIMMET_FAKES_PROGRAM ||
    path.resolve(uiRoot, "../build/bin/glimmet-fakes");
  if (!existsSync(program)) {
    throw new Error(
      `glimmet-fakes not found at ${program}: build it or set GLIMMET_FAKES_PROGRAM`,
    );
  }
  const child = spawn(program, [user], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  let output = "";
  const values = await new Promise((resolve, reject) => {
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const found = Object.fromEntries(
        output
          .split("\n")
          .map((line) => line.split("="))
          .filter((parts) => parts.length === 2),
      );
      if (found.JWKS_URL && found.ISSUER && found.AUDIENCE && found.TOKEN)
        resolve(found);
    });
    child.once("exit", (code) =>
      reject(new Error(`glimmet-fakes exited (${code}): ${output}`)),
    );
  });
  return {
    token: values.TOKEN,
    /** Settings that make glimmet-cloud accept this fake's tokens as Google's. */
    cloudEnv: {
      CLOUD_GOOGLE_JWKS_URL: values.JWKS_URL,
      CLOUD_GOOGLE_ISSUERS: values.ISSUER,
      CLOUD_GOOGLE_CLIENT_IDS: values.AUDIENCE,
    },
    async stop() {
      if (child.exitCode !== null) return;
      child.kill("SIGTERM");
      await once(child, "exit");
    },
  };
}
