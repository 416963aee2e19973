import { readdir, readFile, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { brotliCompress, constants, gzip } from "node:zlib";
import type { Plugin } from "vite";

/**
 * Every text file of the built UI gets a Brotli (.br) and a gzip (.gz) copy
 * beside it, made once at build time at the strongest settings, so the API
 * service can send the smallest form a browser accepts without compressing
 * anything per request.
 */

/** Kinds worth compressing; images, fonts and media already are. */
const COMPRESSIBLE = new Set([
  ".html",
  ".js",
  ".mjs",
  ".css",
  ".svg",
  ".json",
  ".webmanifest",
  ".txt",
  ".xml",
  ".ico",
  ".wasm",
]);
/** Below this, headers outweigh what compression saves. */
const MIN_BYTES = 1024;
/** A copy is kept only when it saves at least a tenth. */
const KEEP_BELOW = 0.9;

const brotli = promisify(brotliCompress);
const gzipped = promisify(gzip);

async function* filesBelow(folder: string): AsyncGenerator<string> {
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const at = path.join(folder, entry.name);
    if (entry.isDirectory()) yield* filesBelow(at);
    else if (entry.isFile()) yield at;
  }
}

/** Writes the compressed copies of `file`; the names of those kept. */
export async function precompress(file: string): Promise<string[]> {
  if (!COMPRESSIBLE.has(path.extname(file).toLowerCase())) return [];
  const source = await readFile(file);
  if (source.length < MIN_BYTES) return [];
  const copies: [string, Buffer][] = [
    [
      `${file}.br`,
      await brotli(source, {
        params: {
          [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
          [constants.BROTLI_PARAM_SIZE_HINT]: source.length,
          [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_TEXT,
        },
      }),
    ],
    [
      `${file}.gz`,
      await gzipped(source, { level: constants.Z_BEST_COMPRESSION }),
    ],
  ];
  const kept: string[] = [];
  for (const [name, bytes] of copies) {
    if (bytes.length > source.length * KEEP_BELOW) continue;
    await writeFile(name, bytes);
    kept.push(name);
  }
  return kept;
}

/** Compresses the whole output folder once the build has written it. */
export function precompressPlugin(): Plugin {
  let outDir = "";
  return {
    name: "glimmet:precompress",
    apply: "build",
    configResolved(config) {
      outDir = path.resolve(config.root, config.build.outDir);
    },
    async closeBundle() {
      if (!(await stat(outDir).catch(() => null))?.isDirectory()) return;
      const work: Promise<string[]>[] = [];
      for await (const file of filesBelow(outDir))
        if (!file.endsWith(".br") && !file.endsWith(".gz"))
          work.push(precompress(file));
      await Promise.all(work);
    },
  };
}
