// The UI built as a deployment builds it with its own VITE_ settings (fixed at
// build time), into a folder of its own for the test or benchmark that needs it.
import assert from "node:assert/strict";
import path from "node:path";

import {
  repoRoot,
  runProgram,
} from "../../../ui/foundation/testing/program.mjs";

export async function buildUiWith(outDir, settings) {
  // Test files build side by side into folders of their own; Vite's
  // one-build-per-project lock would refuse every build but the first.
  const { code, output } = await runProgram(
    "npx",
    ["vite", "build", "--outDir", outDir, "--emptyOutDir", "--bypass-lock"],
    {
      cwd: path.join(repoRoot, "ui"),
      env: { ...process.env, ...settings },
    },
  );
  assert.equal(code, 0, `vite build failed:\n${output}`);
}
