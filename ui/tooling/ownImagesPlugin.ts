import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";

/**
 * The program's own meme images, kept once in assets/images (the desktop
 * table maps that folder to "/"), served at "/<name>" by the web build too:
 * copied into the built UI and answered by the dev server.
 */
export const OWN_IMAGES = [
  "golden_dandelion_laser.jpg",
  "screaming_lightning_kid.jpg",
  "smug_dandelion.jpg",
] as const;

const imagePath = (name: string): string =>
  fileURLToPath(new URL(`../../assets/images/${name}`, import.meta.url));

export function ownImagesPlugin(): Plugin {
  return {
    name: "glimmet:own-images",
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const name = (request.url ?? "").split("?")[0]!.slice(1);
        if (!(OWN_IMAGES as readonly string[]).includes(name)) return next();
        response.setHeader("Content-Type", "image/jpeg");
        response.end(readFileSync(imagePath(name)));
      });
    },
    generateBundle() {
      for (const name of OWN_IMAGES)
        this.emitFile({
          type: "asset",
          fileName: name,
          source: readFileSync(imagePath(name)),
        });
    },
  };
}
