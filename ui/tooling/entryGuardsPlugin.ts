import { buildSync } from "esbuild";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";

/** Where each entry page asks for the guard script to be placed. */
export const ENTRY_GUARDS_MARKER = "<!-- entry-guards -->";

const ENTRY_INLINE_SOURCE = fileURLToPath(
  new URL("../foundation/boot/entryInline.ts", import.meta.url),
);

/**
 * Bundles foundation/boot/entryInline.ts (and the guards it imports) into a
 * self-contained classic script, so the page runs the same tested code.
 */
export function compileEntryGuards(): string {
  const result = buildSync({
    entryPoints: [ENTRY_INLINE_SOURCE],
    bundle: true,
    format: "iife",
    platform: "browser",
    target: "es2018",
    minify: true,
    legalComments: "none",
    write: false,
  });
  const code = result.outputFiles[0]?.text.trim() ?? "";
  if (code === "" || /<\/script/i.test(code)) {
    throw new Error("entry guards did not compile to an inlinable script");
  }
  return code;
}

/**
 * Replaces the marker comment in each entry page with the compiled guards as
 * an inline script. A page without the marker fails the build rather than
 * shipping without its guards.
 */
export function entryGuardsPlugin(): Plugin {
  return {
    name: "glimmet:entry-guards",
    transformIndexHtml: {
      order: "pre",
      handler(html, context) {
        if (!html.includes(ENTRY_GUARDS_MARKER)) {
          throw new Error(
            `${context.path}: missing ${ENTRY_GUARDS_MARKER} placeholder`,
          );
        }
        const script = `<script>${compileEntryGuards()}</script>`;
        return html.replace(ENTRY_GUARDS_MARKER, () => script);
      },
    },
  };
}
