import { randomBytes } from "node:crypto";
import {
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { precompress } from "./precompressPlugin.ts";

const folders: string[] = [];
afterEach(() =>
  folders.splice(0).forEach((f) => rmSync(f, { recursive: true })),
);

function folderWith(files: Record<string, Buffer | string>): string {
  const folder = mkdtempSync(path.join(tmpdir(), "precompress-"));
  folders.push(folder);
  for (const [name, body] of Object.entries(files))
    writeFileSync(path.join(folder, name), body);
  return folder;
}

describe("compressed copies of the built UI", () => {
  it("keeps Brotli and gzip copies that unpack to the file, only where they pay", async () => {
    const script = "export const answer = () => 42;\n".repeat(200);
    const noise = randomBytes(4096);
    const folder = folderWith({
      "app-1a2b.js": script,
      "tiny.js": "export {}",
      "photo.png": Buffer.alloc(4096, 1),
      "noise.svg": noise,
    });
    for (const name of ["app-1a2b.js", "tiny.js", "photo.png", "noise.svg"])
      await precompress(path.join(folder, name));
    expect(readdirSync(folder).sort()).toEqual([
      "app-1a2b.js",
      "app-1a2b.js.br",
      "app-1a2b.js.gz",
      "noise.svg",
      "photo.png",
      "tiny.js",
    ]);
    const at = (name: string) => readFileSync(path.join(folder, name));
    expect(brotliDecompressSync(at("app-1a2b.js.br")).toString()).toBe(script);
    expect(gunzipSync(at("app-1a2b.js.gz")).toString()).toBe(script);
    expect(at("app-1a2b.js.br").length).toBeLessThan(
      at("app-1a2b.js.gz").length,
    );
  });
});
