// @vitest-environment node
import { JSDOM, VirtualConsole } from "jsdom";
import { existsSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { createServer, loadEnv, type ViteDevServer } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const uiRoot = fileURLToPath(new URL("..", import.meta.url));
const PAGES = ["index.html", "app.html"] as const;

let server: ViteDevServer;
let gsiClientUrl: string;

beforeAll(async () => {
  server = await createServer({
    root: uiRoot,
    configFile: join(uiRoot, "vite.config.ts"),
    logLevel: "silent",
    appType: "mpa",
    server: { middlewareMode: true, hmr: false, ws: false },
  });
  gsiClientUrl =
    loadEnv(server.config.mode, server.config.envDir || uiRoot, "VITE_")
      .VITE_GSI_CLIENT_URL ?? "";
});

afterAll(async () => {
  await server.close();
});

/** The page as Vite serves it, with every HTML transform applied. */
async function servedPage(name: string): Promise<string> {
  const source = await readFile(join(uiRoot, name), "utf8");
  return server.transformIndexHtml(`/${name}`, source);
}

function parse(html: string): Document {
  return new JSDOM(html).window.document;
}

interface FakeRegistration {
  unregistered: number;
  unregister(): Promise<boolean>;
}

/**
 * Loads a served page in a window that runs its inline scripts, with a
 * service worker container holding the given number of registrations.
 */
function runPage(html: string, registrationCount: number) {
  const logs: string[] = [];
  const errors: Error[] = [];
  const virtualConsole = new VirtualConsole();
  virtualConsole.on("jsdomError", (error) => errors.push(error));
  const registrations: FakeRegistration[] = Array.from(
    { length: registrationCount },
    () => ({
      unregistered: 0,
      unregister() {
        this.unregistered += 1;
        return Promise.resolve(true);
      },
    }),
  );
  const allLogged = new Promise<void>((resolve) => {
    virtualConsole.on("log", (message: string) => {
      logs.push(message);
      if (logs.length === registrationCount) resolve();
    });
  });
  const dom = new JSDOM(html, {
    runScripts: "dangerously",
    virtualConsole,
    beforeParse(window) {
      Object.defineProperty(window.navigator, "serviceWorker", {
        configurable: true,
        value: { getRegistrations: () => Promise.resolve(registrations) },
      });
    },
  });
  return { window: dom.window, logs, errors, registrations, allLogged };
}

function rejection(window: JSDOM["window"], reason: unknown): Event {
  const event = new window.Event("unhandledrejection", { cancelable: true });
  Object.defineProperty(event, "reason", { value: reason });
  return event;
}

describe.each(PAGES)("%s", (name) => {
  it("declares the document head the product needs", async () => {
    const doc = parse(await servedPage(name));
    const meta = (selector: string) =>
      doc.querySelector(`meta[${selector}]`)?.getAttribute("content");

    expect(doc.querySelector("meta[charset]")?.getAttribute("charset")).toMatch(
      /^utf-8$/i,
    );
    expect(meta('name="viewport"')).toContain("width=device-width");
    expect(doc.title).toBe(
      "Glimmet Den — Cybernetic Terrarium & Virtual Companions",
    );
    expect(meta('name="description"')?.trim()).not.toBe("");
    expect(meta('name="theme-color"')).toBe("#6366F1");
    expect(
      doc.querySelector('link[rel="manifest"]')?.getAttribute("href"),
    ).toBe("/manifest.json");
    expect(doc.querySelector('link[rel="icon"]')?.getAttribute("href")).toBe(
      "/icons/icon-any.svg",
    );
    expect(doc.querySelectorAll('link[rel="stylesheet"]')).toHaveLength(1);
  });

  it("loads the identity client from the configured address, asynchronously", async () => {
    expect(gsiClientUrl).toMatch(/^https:\/\//);
    const doc = parse(await servedPage(name));
    const scripts = [...doc.querySelectorAll("script[src]")].filter(
      (script) => script.getAttribute("src") === gsiClientUrl,
    );
    expect(scripts).toHaveLength(1);
    const [gsi] = scripts;
    expect(gsi?.hasAttribute("async")).toBe(true);
    expect(gsi?.hasAttribute("defer")).toBe(true);
    expect(gsi?.getAttribute("type")).toBeNull();
    expect(doc.documentElement.outerHTML).not.toMatch(/%VITE_[A-Z_]+%/);
  });

  it("holds one empty root and runs the inline guards before the bundle", async () => {
    const doc = parse(await servedPage(name));
    const roots = doc.querySelectorAll("#root");
    expect(roots).toHaveLength(1);
    expect(roots[0]?.tagName).toBe("DIV");
    expect(roots[0]?.childNodes).toHaveLength(0);

    const bundle = doc.querySelector('script[type="module"][src="/main.tsx"]');
    const guards = [...doc.querySelectorAll("script:not([src]):not([type])")];
    expect(bundle).not.toBeNull();
    expect(guards).toHaveLength(1);
    expect(
      guards[0]!.compareDocumentPosition(bundle!) &
        guards[0]!.DOCUMENT_POSITION_FOLLOWING,
    ).toBeTruthy();
  });

  it("unregisters every leftover service worker and logs each", async () => {
    const page = runPage(await servedPage(name), 2);
    await page.allLogged;
    expect(page.errors).toEqual([]);
    expect(page.registrations.map((r) => r.unregistered)).toEqual([1, 1]);
    expect(page.logs).toEqual([
      "SW Unregistered successfully",
      "SW Unregistered successfully",
    ]);
  });

  it.each([
    ["a socket that never opened", "WebSocket closed without opened", true],
    [
      "the dev server socket notice",
      { message: "[vite] failed to connect to websocket" },
      true,
    ],
    ["an unrelated failure", { message: "HTTP 500" }, false],
  ])("filters unhandled rejections: %s", async (_label, reason, suppressed) => {
    const page = runPage(await servedPage(name), 0);
    expect(page.errors).toEqual([]);
    let reachedLaterListener = false;
    page.window.addEventListener("unhandledrejection", () => {
      reachedLaterListener = true;
    });
    const event = rejection(page.window, reason);
    page.window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(suppressed);
    expect(reachedLaterListener).toBe(!suppressed);
  });
});

describe("entry guards placeholder", () => {
  it("refuses to serve a page that lacks it", async () => {
    await expect(
      server.transformIndexHtml(
        "/stray.html",
        "<!doctype html><html><head></head><body></body></html>",
      ),
    ).rejects.toThrow(/entry-guards/);
  });
});

describe("web manifest", () => {
  it("names the product and points at icons that ship", async () => {
    const manifest = JSON.parse(
      await readFile(join(uiRoot, "public", "manifest.json"), "utf8"),
    ) as {
      name: string;
      short_name: string;
      display: string;
      theme_color: string;
      icons: { src: string }[];
    };
    expect(manifest).toMatchObject({
      name: "The Glimmet Den",
      short_name: "Glimmet Den",
      display: "standalone",
      theme_color: "#6366F1",
    });
    expect(manifest.icons.map((icon) => icon.src)).toContain(
      "/icons/icon-any.svg",
    );
    for (const icon of manifest.icons) {
      expect(existsSync(join(uiRoot, "public", icon.src))).toBe(true);
    }
  });
});
