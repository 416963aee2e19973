// Reads a build folder's .ninja_log (each step's start and end) and prints
// Markdown: `summary` gives table rows (steps, objects and their size);
// `detail` gives the time per target and the heaviest translation units.
//   node ninja_log.mjs summary|detail BUILD_DIR
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";

const [mode, buildDir] = process.argv.slice(2);

function steps() {
  const lines = readFileSync(join(buildDir, ".ninja_log"), "utf8").split("\n");
  const byOutput = new Map();
  for (const line of lines) {
    if (!line || line.startsWith("#")) continue;
    const [start, end, , output, hash] = line.split("\t");
    // A later run of the same output replaces the earlier one.
    byOutput.set(output, { output, start, end, hash, ms: Number(end) - Number(start) });
  }
  // A step with several outputs is logged once per output.
  const bySteps = new Map();
  for (const step of byOutput.values()) bySteps.set(`${step.start} ${step.end} ${step.hash}`, step);
  return [...bySteps.values()];
}

function objectFiles(dir, found = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) objectFiles(path, found);
    else if (entry.name.endsWith(".o")) found.push({ path, size: statSync(path).size });
  }
  return found;
}

// The target a step belongs to, and what kind of step it is.
function classify(output) {
  const compiled = output.match(/CMakeFiles\/([^/]+)\.dir\/(.*)$/);
  if (compiled) {
    const kind = compiled[2].includes("cmake_pch") ? "header" : "compile";
    return { target: compiled[1], kind, unit: compiled[2].replace(/\.o$/, "") };
  }
  const program = output.match(/(?:^|\/)(?:bin|tools)\/([^/]+)$/);
  if (program) return { target: program[1], kind: "link" };
  const archive = output.match(/lib([^/]+)\.a$/);
  if (archive) return { target: archive[1], kind: "link" };
  return { target: output.split("/").pop(), kind: "other" };
}

// A unity batch by the files it includes.
function unitName(step) {
  if (!step.unit.startsWith("Unity/")) return step.unit;
  const source = join(buildDir, step.output.replace(/\.o$/, ""));
  const included = [...readFileSync(source, "utf8").matchAll(/#include "([^"]+)"/g)];
  return `${step.unit}: ${included.map((m) => m[1].split("/").pop()).join(", ")}`;
}

const seconds = (ms) => (ms / 1000).toFixed(1);
const megabytes = (bytes) => (bytes / 1e6).toFixed(1);

const all = steps();
if (mode === "summary") {
  const objects = objectFiles(buildDir);
  const total = objects.reduce((sum, o) => sum + o.size, 0);
  const compileMs = all.reduce((sum, s) => sum + s.ms, 0);
  console.log(`| ninja steps | ${all.length} |`);
  console.log(`| sum of step times | ${seconds(compileMs)} s |`);
  console.log(`| object files | ${objects.length}, ${megabytes(total)} MB |`);
} else if (mode === "detail") {
  const targets = new Map();
  for (const step of all) {
    const { target, kind } = classify(step.output);
    const entry = targets.get(target) ?? { compile: 0, header: 0, link: 0, other: 0, units: 0 };
    entry[kind] += step.ms;
    if (kind === "compile") entry.units += 1;
    targets.set(target, entry);
  }
  console.log("### Time per target (sum of step times)");
  console.log();
  console.log("| Target | Units | Compile s | Precompiled header s | Link s | Other s | Total s |");
  console.log("| --- | --- | --- | --- | --- | --- | --- |");
  const rows = [...targets.entries()]
    .map(([name, t]) => ({ name, ...t, total: t.compile + t.header + t.link + t.other }))
    .sort((a, b) => b.total - a.total);
  for (const r of rows)
    console.log(
      `| ${r.name} | ${r.units} | ${seconds(r.compile)} | ${seconds(r.header)} | ` +
        `${seconds(r.link)} | ${seconds(r.other)} | ${seconds(r.total)} |`,
    );
  console.log();
  console.log("### Heaviest translation units");
  console.log();
  console.log("| Unit | Target | Seconds | Object MB |");
  console.log("| --- | --- | --- | --- |");
  const sizes = new Map(objectFiles(buildDir).map((o) => [o.path, o.size]));
  const units = all
    .map((s) => ({ ...s, ...classify(s.output) }))
    .filter((s) => s.kind === "compile" || s.kind === "header")
    .sort((a, b) => b.ms - a.ms)
    .slice(0, 20);
  for (const u of units) {
    const size = sizes.get(join(buildDir, u.output));
    console.log(
      `| ${unitName(u)} | ${u.target} | ${seconds(u.ms)} | ${size ? megabytes(size) : "—"} |`,
    );
  }
} else {
  console.error("usage: node ninja_log.mjs summary|detail BUILD_DIR");
  process.exit(2);
}
