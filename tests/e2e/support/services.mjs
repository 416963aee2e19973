// The real services behind a browser test: glimmet-server serving the built
// UI on a free port, with the account and document service under /cloud and,
// when asked, the provider fakes behind its chat relays. Each service starts
// with empty accounts and documents in its own temporary folder.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import {
  builtProgram,
  repoRoot,
  settingLines,
  startProgram,
} from "../../../ui/foundation/testing/program.mjs";
import { MEDIA_SERVER_SETTINGS, mediaSettings } from "./media.mjs";

const SERVER_READY = /Server running on http:\/\/localhost:(\d+)/;

/**
 * glimmet-server on a free port with only the settings given: no provider
 * keys of the machine running the tests leak in.
 */
export async function startServer(
  env = {},
  { work = mkdtempSync(path.join(tmpdir(), "glimmet-e2e-")), port = "0" } = {},
) {
  const server = startProgram(builtProgram("glimmet-server"), [], {
    cwd: work,
    env: {
      PATH: process.env.PATH ?? "",
      HOST: "127.0.0.1",
      PORT: port,
      SERVICE_ENV: "production",
      STATIC_DIR: path.join(repoRoot, "dist"),
      LOG_DIR: path.join(work, "logs"),
      CLOUD_DATA_DIR: path.join(work, "cloud"),
      ...env,
    },
    ready: SERVER_READY,
  });
  const stop = async () => {
    await server.stop();
    rmSync(work, { recursive: true, force: true });
  };
  try {
    const [, bound] = await server.started;
    return {
      url: `http://127.0.0.1:${bound}`,
      log: server.output,
      stop,
      // Ends the process and keeps its data, for a start on the same port.
      halt: () => server.stop(),
      again: () => startServer(env, { work, port: bound }),
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

// The provider settings the chat relays read, answered by glimmet-fakes.
const PROVIDER_SETTINGS = [
  "GEMINI_BASE_URL",
  "GEMINI_API_KEY",
  "OPENAI_BASE_URL",
  "Open_Ai_Key",
  "DEEPSEEK_BASE_URL",
  "Deepseek_API_Key",
  "ANTHROPIC_BASE_URL",
  "Claude_API_Key",
  "GROQ_BASE_URL",
  "GROQ_API_KEY",
  "XAI_BASE_URL",
  "XAI_API_KEY",
];

// What --places prints: the browser's place services and the route
// service the API relays to.
const PLACE_SETTINGS = [
  "OPENROUTESERVICE_BASE_URL",
  "OPENROUTESERVICE_API_KEY",
];

async function startProviderFakes({ places = false, media = false } = {}) {
  const fakes = startProgram(
    builtProgram("glimmet-fakes", process.env.GLIMMET_FAKES_PROGRAM),
    [
      "chat-user",
      "--providers",
      ...(places ? ["--places"] : []),
      ...(media ? ["--media"] : []),
    ],
    {
      ready: media
        ? /MEDIA_CONTROL_URL=.*\n/
        : places
          ? /PLACES_CONTROL_URL=.*\n/
          : /FAKES_CONTROL_URL=.*\n/,
    },
  );
  try {
    await fakes.started;
  } catch (error) {
    await fakes.stop();
    throw error;
  }
  const settings = settingLines(fakes.output());
  return {
    controlUrl: settings.FAKES_CONTROL_URL,
    env: Object.fromEntries(
      [
        ...PROVIDER_SETTINGS,
        ...(places ? PLACE_SETTINGS : []),
        ...(media ? MEDIA_SERVER_SETTINGS : []),
      ].map((name) => [name, settings[name] ?? ""]),
    ),
    places: places
      ? {
          openMeteo: settings.OPEN_METEO_URL,
          nominatim: settings.NOMINATIM_URL,
          overpass: settings.OVERPASS_URL,
          controlUrl: settings.PLACES_CONTROL_URL,
        }
      : undefined,
    media: media ? mediaSettings(settings) : undefined,
    stop: fakes.stop,
  };
}

/** Whether the server answers /cloud itself (the page fallback answers HTML). */
async function servesCloud(url) {
  const keys = await fetch(`${url}/cloud/v1/jwks.json`);
  return keys.ok && (keys.headers.get("content-type") ?? "").includes("json");
}

/**
 * A standalone glimmet-cloud for a server built without the embedded one,
 * and the settings that make the server trust its tokens.
 */
async function startStandaloneCloud() {
  const work = mkdtempSync(path.join(tmpdir(), "glimmet-e2e-cloud-"));
  const cloud = startProgram(
    builtProgram("glimmet-cloud", process.env.GLIMMET_CLOUD_PROGRAM),
    [],
    {
      cwd: work,
      env: {
        ...process.env,
        CLOUD_DATA_DIR: work,
        PORT: "0",
        HOST: "127.0.0.1",
        SERVICE_ENV: "production",
      },
      ready: /Cloud service running on http:\/\/localhost:(\d+)\/cloud/,
    },
  );
  const stop = async () => {
    await cloud.stop();
    rmSync(work, { recursive: true, force: true });
  };
  try {
    const [, port] = await cloud.started;
    const origin = `http://127.0.0.1:${port}`;
    return {
      origin,
      serverEnv: {
        IDENTITY_JWKS_URL: `${origin}/cloud/v1/jwks.json`,
        IDENTITY_ISSUER: "glimmet-cloud",
        IDENTITY_AUDIENCE: "glimmet-den",
      },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

/**
 * The product as a person reaches it: the server with accounts and documents
 * under /cloud on its own origin and, with `providers`, the provider fakes
 * (`controlUrl` scripts them) and, with `places`, the place services' fakes
 * (`places`, see routePlaceServices). A server built without the embedded cloud is
 * paired with a standalone glimmet-cloud that `connect(context)` puts under
 * the server's /cloud for the pages of a browser context.
 */
export async function startSite({
  providers = false,
  places = false,
  media = false,
  env = {},
} = {}) {
  const stops = [];
  const stopAll = async () => {
    for (const stop of stops.reverse()) await stop();
  };
  try {
    const fakes =
      providers || places || media
        ? await startProviderFakes({ places, media })
        : null;
    if (fakes) stops.push(fakes.stop);
    const serverEnv = { ...fakes?.env, ...env };
    let server = await startServer(serverEnv);
    let cloud = null;
    if (!(await servesCloud(server.url))) {
      await server.stop();
      cloud = await startStandaloneCloud();
      stops.push(cloud.stop);
      server = await startServer({ ...serverEnv, ...cloud.serverEnv });
    }
    stops.push(() => server.stop());
    return {
      url: server.url,
      /**
       * The service goes away (accounts and documents kept); the answer
       * brings it back on the same address.
       */
      async outage() {
        await server.halt();
        return async () => {
          server = await server.again();
        };
      },
      controlUrl: fakes?.controlUrl,
      places: fakes?.places,
      media: fakes?.media,
      log: server.log,
      async connect(context) {
        if (cloud) await forwardCloud(context, server.url, cloud.origin);
      },
      stop: stopAll,
    };
  } catch (error) {
    await stopAll();
    throw error;
  }
}

/** The page's requests to `url`/cloud go to the standalone service. */
async function forwardCloud(context, url, cloudOrigin) {
  await context.route(`${url}/cloud/**`, async (route) => {
    const request = route.request();
    // Forwarded as the same-origin request the page made.
    const headers = { ...(await request.allHeaders()), origin: cloudOrigin };
    try {
      const response = await route.fetch({
        url: request.url().replace(url, cloudOrigin),
        headers,
        timeout: 60_000,
      });
      await route.fulfill({ response });
    } catch {
      // The context closed while a long poll was open.
      await route.abort().catch(() => {});
    }
  });
}

/** The personas in the order the workspace draws their replies. */
export const PERSONAS = [
  "flash",
  "pro",
  "thinking",
  "chatgpt",
  "copilot",
  "deepseek",
  "claude",
  "llama",
  "grok",
  "random",
];

/** The provider fake behind each persona's route; Gemini answers four of them. */
export const PERSONA_FAKE = {
  flash: "gemini",
  pro: "gemini",
  thinking: "gemini",
  random: "gemini",
  chatgpt: "openai",
  copilot: "openai",
  deepseek: "deepseek",
  claude: "anthropic",
  llama: "groq",
  grok: "xai",
};

/** An OpenAI-style chat completion answering `content` (xAI's Grok speaks it). */
export const chatCompletion = (content, model = "grok-3") => ({
  id: "chatcmpl-scripted",
  object: "chat.completion",
  model,
  choices: [
    {
      index: 0,
      message: { role: "assistant", content },
      finish_reason: "stop",
    },
  ],
});

/** Scripts the next answer of one provider fake. */
export async function scriptProvider(controlUrl, name, status, body) {
  const response = await fetch(`${controlUrl}/script/${name}`, {
    method: "POST",
    body: JSON.stringify({ status, body }),
  });
  if (!response.ok) throw new Error(`script of ${name}: ${response.status}`);
}

// The addresses the built UI calls for places, and the fake behind each.
const PLACE_HOSTS = [
  ["https://api.open-meteo.com", "openMeteo"],
  ["https://geocoding-api.open-meteo.com", "openMeteo"],
  ["https://nominatim.openstreetmap.org", "nominatim"],
  ["https://overpass-api.de", "overpass"],
];

/**
 * The page's requests to the place services go to their loopback fakes, as
 * the same cross-origin requests (the fakes answer CORS); the embedded map
 * is a blank page.
 */
export async function routePlaceServices(context, places) {
  for (const [origin, name] of PLACE_HOSTS)
    await context.route(`${origin}/**`, async (route) => {
      const request = route.request();
      try {
        const response = await route.fetch({
          url: request.url().replace(origin, places[name]),
        });
        await route.fulfill({ response });
      } catch {
        await route.abort().catch(() => {});
      }
    });
  await context.route("https://www.openstreetmap.org/**", (route) =>
    route.fulfill({
      contentType: "text/html",
      body: "<!doctype html><p>map</p>",
    }),
  );
}

/** What the page asked one place fake, oldest first. */
export async function placeRequests(places, name) {
  const response = await fetch(`${places.controlUrl}/requests/${name}`);
  if (!response.ok) throw new Error(`requests of ${name}: ${response.status}`);
  return response.json();
}

/** Scripts the next answer of one place fake. */
export async function scriptPlace(places, name, status, body) {
  const response = await fetch(`${places.controlUrl}/script/${name}`, {
    method: "POST",
    body: JSON.stringify({ status, body }),
  });
  if (!response.ok) throw new Error(`script of ${name}: ${response.status}`);
}
