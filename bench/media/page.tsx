// The benchmark's page: the real card panel with the sports, movie, music,
// news and weather cards (each body its own lazily loaded chunk, as in the
// app), and the real look-ups against the loopback fakes, driven from the
// benchmark script through window.glimmetMediaBench.
import { createRoot, type Root } from "react-dom/client";
import { INSTALLED_CATALOGUE } from "../../ui/tools/toolCards.tsx";
import {
  candidatesFor,
  detectSmartCard,
} from "../../ui/tools/catalogue/detection.ts";
import { CardPanel } from "../../ui/tools/panel/CardPanel.tsx";
import {
  createLookupMemo,
  type Attempt,
} from "../../ui/tools/media/lookupMemo.ts";
import { createItunesFetch } from "../../ui/tools/media/itunes.ts";
import { lookUpMovie } from "../../ui/tools/movies/movieLookup.ts";
import { createOmdbFetch } from "../../ui/tools/movies/movieServices.ts";
import { titleStrategies } from "../../ui/tools/movies/titleStrategies.ts";
import { cleanTitle } from "../../ui/tools/movies/movieIntent.ts";
import { lookUpMusic } from "../../ui/tools/music/musicLookup.ts";
import { createFeedFetch, lookUpNews } from "../../ui/tools/news/newsLookup.ts";
import { lookUpSports } from "../../ui/tools/sports/sportsLookup.ts";
import { createSportsFetch } from "../../ui/tools/sports/sportsService.ts";
import type { PanelType } from "../../ui/tools/catalogue/types.ts";

declare const FAKES: {
  sportsDb: string;
  itunes: string;
  newsFeed: string;
};

const host = () => document.getElementById("root")!;
let root: Root | null = null;

const sorted = (xs: number[]) => [...xs].sort((a, b) => a - b);
const summary = (xs: number[]) => ({
  median: sorted(xs)[Math.floor(xs.length / 2)]!,
  p95: sorted(xs)[Math.floor(xs.length * 0.95)]!,
  max: sorted(xs).at(-1)!,
  rounds: xs.length,
});

/** When `seen()` first holds for the root, on the page's clock. */
function shown(seen: (root: HTMLElement) => boolean): Promise<number> {
  return new Promise((resolve, reject) => {
    const giveUp = setTimeout(() => {
      observer.disconnect();
      reject(new Error(`never shown: ${host().textContent}`));
    }, 15_000);
    const check = () => {
      if (!seen(host())) return false;
      observer.disconnect();
      clearTimeout(giveUp);
      resolve(performance.now());
      return true;
    };
    const observer = new MutationObserver(check);
    if (!check())
      observer.observe(host(), {
        childList: true,
        subtree: true,
        characterData: true,
      });
  });
}

// Each card's loading text (the panel shows it while the body's chunk loads,
// the body while its look-up runs); the news card's placeholder.
const text = (pattern: RegExp) => (root: HTMLElement) =>
  pattern.test(root.querySelector('[role="status"]')?.textContent ?? "");
const LOADERS: Record<string, (root: HTMLElement) => boolean> = {
  Sports: text(/Syncing Arena Uplink\.\.\./),
  Movies: text(/Decrypting Cinema Database\.\.\./),
  Music: text(/Syncing music metadata\.\.\./),
  News: (root) => !!root.querySelector('[data-news-loading], [role="status"]'),
  Weather: text(/Pinging Weather Uplink\.\.\./),
};

/**
 * The card panel drawn for a new prompt: the time from the render call to
 * the card's own loader showing (the body's chunk loaded on first use).
 */
async function loader(prompt: string, round: number) {
  const type = detectSmartCard(prompt, INSTALLED_CATALOGUE) as PanelType;
  root?.unmount();
  host().textContent = "";
  root = createRoot(host());
  const start = performance.now();
  const drawn = shown(LOADERS[type]!);
  root.render(
    <CardPanel
      key={`${prompt} ${round}`}
      prompt={`${prompt} ${round}`}
      detected={type}
      candidates={candidatesFor(prompt, INSTALLED_CATALOGUE)}
      language="en"
      busy={false}
      onAskArmy={() => undefined}
    />,
  );
  return (await drawn) - start;
}

async function loaders(prompts: string[], rounds: number) {
  const out: Record<string, ReturnType<typeof summary>> = {};
  for (const prompt of prompts) {
    const times: number[] = [];
    for (let round = 0; round < rounds; round += 1)
      times.push(await loader(prompt, round));
    out[prompt] = summary(times);
  }
  root?.unmount();
  return out;
}

// Every request the page makes, counted by kind.
const asked: string[] = [];
const countingFetch = (url: string, init?: RequestInit) => {
  asked.push(url);
  return fetch(url, init);
};

const quiet: Attempt = async (_what, call) => {
  try {
    return await call();
  } catch {
    return undefined;
  }
};

// OMDb through the page's own /api/omdb, which relays to the fake with the
// key as the API service does (its answer passes through unchanged).
const omdbAsked: string[] = [];
const omdb = createOmdbFetch(async (path) => {
  omdbAsked.push(path);
  asked.push(path);
  return fetch(path);
});
const itunes = createItunesFetch(countingFetch, FAKES.itunes);
const sports = createSportsFetch(countingFetch, FAKES.sportsDb);
const feed = createFeedFetch(countingFetch, FAKES.newsFeed);

const TWENTY = [
  "sports chelsea",
  "sports arsenal vs chelsea",
  "sports saka",
  "sports la liga",
  "sports chelsea fixtures",
  "movie inception",
  "movie the matrix",
  "movie interstellar",
  "movie alien",
  "movie oppenheimer",
  "music believer",
  "music shape of you",
  "music thunder",
  "music songs by",
  "play blinding lights",
  "news nasa",
  "news google",
  "news cricket",
  "news spacex",
  "news today",
];

type Any = unknown;
const run = (prompt: string, attempt: Attempt): Promise<Any> => {
  if (/^(sports|match)/.test(prompt))
    return lookUpSports(prompt, {
      search: sports,
      attempt,
      log: () => undefined,
    });
  if (prompt.startsWith("movie"))
    return lookUpMovie(prompt, { omdb, itunes, attempt, log: () => undefined });
  if (prompt.startsWith("news")) return lookUpNews(prompt, { feed, attempt });
  return lookUpMusic(prompt, { itunes, attempt });
};

/**
 * Twenty media cards of one conversation opened, then opened again (a
 * conversation switched away from and back): the requests of each pass,
 * with the window's memo and, as the peer, with none.
 */
async function memo(reopenings: number) {
  const memoised = createLookupMemo<Any>(() => undefined);
  const passes: number[] = [];
  for (let pass = 0; pass <= reopenings; pass += 1) {
    const before = asked.length;
    await Promise.all(
      TWENTY.map((p) => memoised.resolve(p, (attempt) => run(p, attempt))),
    );
    passes.push(asked.length - before);
  }
  const unmemoised: number[] = [];
  for (let pass = 0; pass <= reopenings; pass += 1) {
    const before = asked.length;
    await Promise.all(TWENTY.map((p) => run(p, quiet)));
    unmemoised.push(asked.length - before);
  }
  return { passes, unmemoised };
}

/**
 * What a film costs at OMDb: the requests it made, the distinct queries its
 * strategies produce (each asked by search and by title), and the requests
 * of the same strategies without the repeats skipped.
 */
async function filmCost(titles: string[]) {
  const rows = [];
  for (const title of titles) {
    omdbAsked.length = 0;
    await lookUpMovie(title, {
      omdb,
      itunes,
      attempt: quiet,
      log: () => undefined,
    });
    const q = cleanTitle(title);
    // Every strategy the title allows, repeats included: the peer.
    const listed = 3 + (q.includes(":") ? 1 : 0) + (q.includes("-") ? 1 : 0);
    rows.push({
      title,
      requests: omdbAsked.length,
      distinctRequests: new Set(omdbAsked).size,
      distinctQueries: titleStrategies(q).length,
      withoutSkipping: listed * 2,
    });
  }
  return rows;
}

declare global {
  interface Window {
    glimmetMediaBench: unknown;
  }
}
window.glimmetMediaBench = { loaders, memo, filmCost };
