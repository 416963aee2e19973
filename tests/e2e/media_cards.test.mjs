// Sports, movie, music and news cards in Chromium against the real API
// service and the loopback fakes of TheSportsDB (behind the API's
// /api/sportsdb, which holds a private key), OMDb (behind the API's
// /api/omdb), iTunes Search and the news feed: a member signs up through the
// form; each prompt draws its card from the fakes; one preview plays at a
// time; the conversation opened again redraws every card without a request;
// and each service failing ends in its card's own text.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  fillSignUp,
  heading,
  mediaRequests,
  passAgeGate,
  profilePastFirstStart,
  routeMediaServices,
  scriptMedia,
  sendPrompt,
  servicePerFile,
  startSite,
  terms,
} from "./support/index.mjs";

const SLOW = { timeout: 60_000 };
const FAKES = ["sportsdb", "omdb", "itunes", "news"];

let services;
let context;
let page;

servicePerFile(
  () => startSite({ providers: true, media: true }),
  async (running) => {
    services = running.service;
    context = await profilePastFirstStart(running.browser, {
      viewport: { width: 1280, height: 1000 },
      permissions: ["clipboard-read", "clipboard-write"],
    });
    await services.connect(context);
    await routeMediaServices(context, services.media);
    // Addresses the cards open in a new window: a blank page stands in.
    await context.route(
      (url) => /(arsenal\.com|imdb\.com|youtube\.com)$/.test(url.hostname),
      (route) =>
        route.fulfill({ contentType: "text/html", body: "<p>away</p>" }),
    );
    page = await context.newPage();
    page.setDefaultTimeout(SLOW.timeout);
  },
);

const send = (prompt) => sendPrompt(page, prompt, SLOW);

const cards = (type) => page.locator(`[data-smart-card="${type}"]`);

/** Sends `prompt` and answers the card of `type` it draws, after those already shown. */
async function sendForCard(prompt, type) {
  const before = await cards(type).count();
  await send(prompt);
  const card = cards(type).nth(before);
  await card.waitFor(SLOW);
  return card;
}

// Look-ups only: pictures and previews are the browser's to load again.
const lookUps = async (name) =>
  (await mediaRequests(services.media, name)).filter(
    (r) => !/^\/(art|previews)\//.test(r.path),
  );
const requestCounts = () =>
  Promise.all(FAKES.map(async (name) => (await lookUps(name)).length));

test("a new member signs up through the form", async () => {
  await page.goto(`${services.url}/app`);
  await heading(page, "Join the Swarm").waitFor();
  await terms(page).check();
  await fillSignUp(page, {
    name: "Ada Lovelace",
    email: "media@example.test",
    password: "correct horse 42",
  });
  await passAgeGate(page);
  await page.getByLabel("Message").waitFor();
});

test("sports arsenal shows the curated club, and its website opens as https", async () => {
  const card = await sendForCard("sports arsenal", "Sports");
  await card.getByText("Resolved: Curated Team Registry").waitFor();
  const text = await card.textContent();
  assert.match(text, /Arsenal \(ARS\)/);
  assert.match(text, /Emirates Stadium, Holloway, London/);
  assert.match(text, /Capacity: 60,704 spectators/);
  const [popup] = await Promise.all([
    context.waitForEvent("page"),
    card.getByRole("button", { name: "Website" }).click(),
  ]);
  assert.equal(popup.url(), "https://www.arsenal.com/");
  await popup.close();
});

test("sports arsenal vs chelsea asks the event search and shows the result", async () => {
  const card = await sendForCard("sports arsenal vs chelsea", "Sports");
  await card.getByText("Resolved: TheSportsDB Events Search").waitFor();
  const text = await card.textContent();
  assert.match(text, /3 - 1/);
  assert.match(text, /Full Time/);
  assert.match(text, /Match Date: 2026-11-08 @ 16:30:00/);
  await card.getByRole("button", { name: "Watch Highlights" }).waitFor();
  const asked = await mediaRequests(services.media, "sportsdb");
  assert.ok(
    asked.some((r) =>
      r.target.endsWith("/searchevents.php?e=arsenal%20vs%20chelsea"),
    ),
    JSON.stringify(asked.map((r) => r.target)),
  );
  // The service holds a private key: every search went through it, none
  // from the page (which would carry the public key and an Origin).
  const key = "/api/v1/json/fake-sportsdb-private-key/";
  assert.deepEqual(
    asked.filter(
      (r) =>
        !r.path.startsWith(key) ||
        Object.keys(r.headers).some((name) => /^origin$/i.test(name)),
    ),
    [],
  );
});

test("movie inception merges the curated film into the iTunes answer", async () => {
  const card = await sendForCard("movie inception", "Movies");
  await card.getByText("🔍 iTunes Exact Title").waitFor();
  const film = card.locator('[data-movie-film="Inception"]');
  const text = await film.textContent();
  assert.match(text, /⭐ 8\.8\/10/);
  assert.match(text, /Christopher Nolan/);
  assert.match(text, /💰 Budget\$160 million/);
  assert.match(text, /Leonardo DiCaprio • Joseph Gordon-Levitt/);
  const omdb = await mediaRequests(services.media, "omdb");
  assert.deepEqual(
    omdb.map(
      (r) =>
        new URLSearchParams(r.target.split("?")[1]).get("s") ??
        new URLSearchParams(r.target.split("?")[1]).get("t"),
    ),
    ["movie inception", "movie inception"],
  );
  const [popup] = await Promise.all([
    context.waitForEvent("page"),
    film.getByRole("button", { name: "🌐 IMDb" }).click(),
  ]);
  assert.equal(popup.url(), "https://www.imdb.com/title/tt1375666/");
  await popup.close();
  await page.getByText("Redirecting to IMDb profile").waitFor();
});

test("movie nolan lists the director's films; a chosen film comes from OMDb, and Back returns", async () => {
  const card = await sendForCard("movie nolan", "Movies");
  await card.getByText("👤 Director Hub: Christopher Nolan").waitFor();
  await card.getByRole("button", { name: /^Interstellar/ }).click();
  await card.getByText("🔍 OMDb Exact Title").waitFor();
  assert.match(await card.textContent(), /⭐ 8\.7\/10/);
  await card.getByRole("button", { name: "← Back" }).click();
  await card.getByText("🎬 Acclaimed Filmography Node").waitFor();
});

test("music believer plays its preview; a second card's preview stops the first", async () => {
  const first = await sendForCard("music believer", "Music");
  await first.getByText("Song Intent detected").waitFor();
  assert.equal(
    await first.locator("[data-music-title]").textContent(),
    "Believer",
  );
  await first.getByRole("button", { name: "Play preview" }).click();
  await first.getByText("Streaming preview...").waitFor();
  // The preview really plays: its position moves on.
  await page.waitForFunction(
    () =>
      Number(
        document
          .querySelector('[data-smart-card="Music"] [role="slider"]')
          ?.getAttribute("aria-valuenow"),
      ) > 0,
    null,
    SLOW,
  );

  const second = await sendForCard("music shape of you", "Music");
  await second.getByRole("button", { name: "Play preview" }).click();
  await second.getByText("Streaming preview...").waitFor();
  await first.getByText("Preview paused").waitFor();
  await second.getByRole("button", { name: "Pause preview" }).click();
  await second.getByText("Preview paused").waitFor();

  const missing = await sendForCard("music thunder", "Music");
  await missing.getByRole("button", { name: "Play preview" }).click();
  await missing
    .getByText("Audio preview not available for this track.")
    .waitFor();
});

test("news nasa ranks the NASA stories first and shares the first link", async () => {
  const card = await sendForCard("news nasa", "News");
  await card.getByText("🛰️ NASA Space News").waitFor();
  const lead = card.getByRole("link").first();
  assert.equal(
    await lead.textContent(),
    "NASA sets a new date for the Artemis II crewed flight",
  );
  assert.equal(
    await lead.getAttribute("href"),
    "https://news.example.test/artemis",
  );
  await card.getByRole("button", { name: "Full Coverage" }).click();
  await card.getByText("More Live Coverage").waitFor();
  const more = await card.locator("section li").allTextContents();
  // The second copy of the Artemis story is dropped.
  assert.equal(more.filter((t) => /Artemis II/.test(t)).length, 0);
  await card.getByRole("button", { name: "Share article" }).click();
  await page.getByText("Article link copied!").waitFor();
  assert.equal(
    await page.evaluate(() => navigator.clipboard.readText()),
    "https://news.example.test/artemis",
  );
});

test("the conversation opened again redraws every card without a request", async () => {
  const before = await requestCounts();
  await page.getByRole("button", { name: "+ New Chat" }).click();
  await page.waitForFunction(
    () => !document.querySelector("[data-user-message]"),
  );
  await page
    .getByRole("navigation", { name: "Conversations" })
    .getByRole("button", { name: "sports arsenal", exact: true })
    .click();
  await cards("News").getByText("🛰️ NASA Space News").waitFor();
  await cards("Movies").first().getByText("🔍 iTunes Exact Title").waitFor();
  await cards("Music").first().locator("[data-music-title]").waitFor();
  assert.equal(await cards("Sports").count(), 2);
  assert.deepEqual(await requestCounts(), before);
});

test("each service failing ends in its card's own text", async () => {
  // TheSportsDB: the four searches of a prompt the registry does not know.
  await scriptMedia(services.media, "sportsdb", 500, { error: "down" }, 4);
  const sports = await sendForCard("sports chelsea", "Sports");
  await sports.getByText("Sports Item Not Found").waitFor();

  // OMDb (the API answers 502) and iTunes: a curated film stands alone...
  await scriptMedia(services.media, "omdb", 500, {});
  await scriptMedia(services.media, "itunes", 500, {});
  const curated = await sendForCard("film inception", "Movies");
  await curated.getByText("🔍 Local Registry Match").waitFor();
  // ...and any other film is not found.
  await scriptMedia(services.media, "omdb", 500, {});
  await scriptMedia(services.media, "itunes", 200, "not json");
  const unknown = await sendForCard("movie alien", "Movies");
  await unknown
    .getByText("We couldn't find a movie matching your search.")
    .waitFor();

  await scriptMedia(services.media, "itunes", 500, {}, 2);
  const music = await sendForCard("music blinding lights", "Music");
  await music
    .getByText(
      "No music results found. Please check your spelling or search another title.",
    )
    .waitFor();

  await scriptMedia(services.media, "news", 500, {});
  const failed = await sendForCard("news spacex", "News");
  await failed.getByText("News Dispatch Offline").waitFor();
  await scriptMedia(services.media, "news", 200, []);
  const empty = await sendForCard("news google", "News");
  await empty.getByText("News Dispatch Offline").waitFor();
  // The feed's other shape, a plain list, is read as well.
  await scriptMedia(services.media, "news", 200, [
    {
      title: "SpaceX flies Starship again",
      link: "https://news.example.test/starship",
      source: "Launch Log",
    },
  ]);
  const list = await sendForCard("news starship launch", "News");
  await list
    .getByRole("link", { name: "SpaceX flies Starship again" })
    .waitFor();
});
