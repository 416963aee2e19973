/// <reference types="vitest/config" />
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { entryGuardsPlugin } from "./tooling/entryGuardsPlugin.ts";
import { ownImagesPlugin } from "./tooling/ownImagesPlugin.ts";
import { precompressPlugin } from "./tooling/precompressPlugin.ts";

const page = (name: string): string =>
  fileURLToPath(new URL(name, import.meta.url));

export default defineConfig({
  plugins: [
    react(),
    tailwindcss(),
    entryGuardsPlugin(),
    ownImagesPlugin(),
    precompressPlugin(),
  ],
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    rolldownOptions: {
      input: {
        // The browser's page and the one the desktop program opens.
        index: page("index.html"),
        app: page("app.html"),
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**"],
    restoreMocks: true,
    unstubGlobals: true,
  },
});
