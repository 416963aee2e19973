// Weather and maps cards in Chromium against the real API service and the
// loopback fakes of Open-Meteo, Nominatim, Overpass and the route service:
// a member signs up through the form; with "Use Google Maps data" off,
// place questions get the permission box whose button leads to the switch,
// while "atmosphere" questions still reach the personas; weather and maps
// prompts draw their cards from the fakes, a reload redraws them without a
// single request, and failing services end in the cards' own texts.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  fillSignUp,
  heading,
  PERSONAS,
  placeRequests,
  profilePastFirstStart,
  routePlaceServices,
  scriptPlace,
  servicePerFile,
  startSite,
  terms,
  passAgeGate,
  sendPrompt,
  until,
} from "./support/index.mjs";

const SLOW = { timeout: 60_000 };
// Beside the Louvre: the reverse look-up names the Rue de Rivoli.
const POSITION = { latitude: 48.8606, longitude: 2.3376 };

let services;
let page;

servicePerFile(
  () => startSite({ providers: true, places: true }),
  async (running) => {
    services = running.service;
    const context = await profilePastFirstStart(running.browser, {
      viewport: { width: 1280, height: 1000 },
      timezoneId: "Europe/Paris",
      geolocation: POSITION,
      permissions: ["geolocation"],
    });
    await context.addInitScript(() =>
      localStorage.setItem("glimmet_den_single_mode", "false"),
    );
    await services.connect(context);
    await routePlaceServices(context, services.places);
    page = await context.newPage();
    page.setDefaultTimeout(SLOW.timeout);
  },
);

const send = (prompt) => sendPrompt(page, prompt, SLOW);

/**
 * The last turn once its ten replies have arrived: its text and how many
 * permission boxes it shows, read in one pass over the page.
 */
async function lastReplies() {
  const done = await page.waitForFunction(
    (count) => {
      const turns = document.querySelectorAll("[data-turns] > *");
      const last = turns[turns.length - 1];
      const replies = last?.querySelectorAll("[data-reply-card]") ?? [];
      if (
        replies.length !== count ||
        last.querySelector('[data-reply-card][data-status="loading"]')
      )
        return null;
      return {
        text: last.textContent,
        permissionBoxes: Array.from(replies).filter((reply) =>
          reply.textContent.includes("Reload Required"),
        ).length,
      };
    },
    PERSONAS.length,
    SLOW,
  );
  return done.jsonValue();
}

const cards = (type) => page.locator(`[data-smart-card="${type}"]`);
const lastCard = (type) => cards(type).last();

/**
 * Sends `prompt` and answers the card of `type` it draws: the one after the
 * cards already on the page, so an earlier card with the same text never
 * stands in for it.
 */
async function sendForCard(prompt, type) {
  const before = await cards(type).count();
  await send(prompt);
  const card = cards(type).nth(before);
  await card.waitFor(SLOW);
  return card;
}

test("a new member signs up through the form", async () => {
  await page.goto(`${services.url}/app`);
  await heading(page, "Join the Swarm").waitFor();
  await terms(page).check();
  await fillSignUp(page, {
    name: "Grace Hopper",
    email: "places@example.test",
    password: "correct horse 42",
  });
  await passAgeGate(page);
  await page.getByLabel("Message").waitFor();
});

test("with map data off, atmosphere questions still reach the personas", async () => {
  await send("what is the atmosphere of Mars");
  const turn = await lastReplies();
  assert.equal(turn.permissionBoxes, 0);
  assert.match(turn.text, /Claude here/);
});

test("place questions lead through the permission box to the switch, then reach the personas", async () => {
  await send("what is the best restaurant in this town");
  const turn = await lastReplies();
  assert.equal(turn.permissionBoxes, PERSONAS.length);
  await page
    .locator("[data-turns] > *")
    .last()
    .getByRole("button", { name: "Permission Required" })
    .first()
    .click();
  const settings = page.getByRole("dialog", { name: "Settings" });
  const mapsSwitch = settings.getByRole("switch", {
    name: /Use Google Maps data/,
  });
  assert.equal(await mapsSwitch.isChecked(), false);
  await mapsSwitch.check();
  await settings.getByRole("button", { name: "Back" }).click();
  assert.equal(
    await page.evaluate(() =>
      localStorage.getItem("glimmet_den_use_google_maps"),
    ),
    "true",
  );

  await send("what is the best restaurant in this town");
  const answered = await lastReplies();
  assert.equal(answered.permissionBoxes, 0);
  assert.match(answered.text, /Claude here/);
});

test("weather paris shows the place's forecast in three tabs", async () => {
  const card = await sendForCard("weather paris", "Weather");
  await card.getByText("Paris, Île-de-France").waitFor(SLOW);
  // The fake's Paris: 10.63 °C now, WMO 53 (drizzle).
  assert.match(await card.textContent(), /11°C\s*Drizzle/);
  assert.match(await card.textContent(), /Sunrise: 7:04 AM/);
  await card.getByRole("tab", { name: "hourly" }).click();
  assert.equal(await card.locator("[data-weather-hourly] li").count(), 4);
  await card.getByRole("tab", { name: "weekly" }).click();
  assert.equal(await card.locator("[data-weather-weekly] li").count(), 7);
  const asked = await placeRequests(services.places, "open-meteo-geocoding");
  assert.ok(
    asked.some((r) => r.path === "/v1/search" && /name=paris/i.test(r.target)),
  );
});

test("weather tomorrow asks about here, not about a place named tomorrow", async () => {
  const card = await sendForCard("weather tomorrow", "Weather");
  await card
    .locator("[data-weather-place]", { hasText: "Current Location" })
    .waitFor(SLOW);
  const asked = await placeRequests(services.places, "open-meteo-forecast");
  assert.ok(
    asked.some(
      (r) => r.path === "/v1/forecast" && r.target.includes("latitude=48.8606"),
    ),
  );
  assert.ok(!asked.some((r) => /name=tomorrow/i.test(r.target)));
});

test("map nearest pharmacy lists the nearby pharmacies and routes to the nearest", async () => {
  const card = await sendForCard("map nearest pharmacy", "Maps");
  await card.getByText("Nearby places for: pharmacy").waitFor(SLOW);
  // The card follows the device position once the location context knows it.
  await card.getByText(/Start: Rue de Rivoli/).waitFor(SLOW);
  const list = card.locator("[data-place-list] button");
  assert.equal(await list.count(), 3);
  assert.match(await list.first().textContent(), /Pharmacy Central/);
  assert.equal(await list.first().getAttribute("aria-pressed"), "true");
  const overpass = await placeRequests(services.places, "overpass");
  assert.ok(
    overpass.some((r) =>
      decodeURIComponent(String(r.body)).includes('"amenity"="pharmacy"'),
    ),
  );
});

test("map route to louvre routes from the device position through the route service", async () => {
  const card = await sendForCard("map route to louvre", "Maps");
  // The route fake's summary of these coordinates: 7,295.9 m, a negative duration.
  await card
    .getByText("7.3 km (Under 1 min) • Start: Rue de Rivoli")
    .waitFor(SLOW);
  assert.match(await card.textContent(), /Musée du Louvre/);
  await card.getByRole("button", { name: "Walking" }).click();
  await card.getByText("Uplink Navigation Path (Walking)").waitFor();
  // The heading changes at the press; the walking route is asked for after it.
  await until(
    async () =>
      (await placeRequests(services.places, "openrouteservice")).some(
        (r) => r.path === "/v2/directions/foot-walking",
      ),
    "the walking route asked of the route service",
  );
});

test("a reload redraws every card without asking any service again", async () => {
  const names = [
    "open-meteo-forecast",
    "nominatim",
    "overpass",
    "openrouteservice",
  ];
  const before = await Promise.all(
    names.map(async (n) => (await placeRequests(services.places, n)).length),
  );
  await page.reload();
  await lastCard("Maps")
    .getByText(/Start: Rue de Rivoli/)
    .first()
    .waitFor(SLOW);
  await page
    .locator('[data-smart-card="Weather"]')
    .getByText("Paris, Île-de-France")
    .waitFor(SLOW);
  await page
    .locator("[data-weather-place]", { hasText: "Current Location" })
    .waitFor(SLOW);
  const after = await Promise.all(
    names.map(async (n) => (await placeRequests(services.places, n)).length),
  );
  assert.deepEqual(after, before);
});

test("a failing forecast service ends in Weather Uplink Offline", async () => {
  await scriptPlace(services.places, "open-meteo-forecast", 500, {
    error: true,
    reason: "Internal Server Error",
  });
  const card = await sendForCard("weather london", "Weather");
  await card.getByText("Weather Uplink Offline").waitFor(SLOW);
  assert.match(await card.textContent(), /Unable to contact weather service\./);
  await card.getByRole("button", { name: "Retry Connection" }).waitFor();

  // An answer without its hourly block is no forecast either.
  await scriptPlace(services.places, "open-meteo-forecast", 200, {
    current: { temperature_2m: 1 },
    daily: { time: [] },
  });
  await (
    await sendForCard("weather tokyo", "Weather")
  )
    .getByText("Invalid response format from weather service.")
    .waitFor(SLOW);

  await (
    await sendForCard("weather atlantis", "Weather")
  )
    .getByText('City "atlantis" not found')
    .waitFor(SLOW);
});
