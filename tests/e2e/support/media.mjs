// The media cards' services in a browser test: glimmet-fakes --media prints
// the addresses of its TheSportsDB, iTunes Search and news-feed fakes (which
// the page calls itself) and of the OMDb and TheSportsDB fakes behind the API
// service.

/**
 * What the API service needs to relay films to the OMDb fake and sports to
 * the TheSportsDB fake with a private key (the page then asks the service).
 */
export const MEDIA_SERVER_SETTINGS = [
  "OMDB_BASE_URL",
  "OMDB_API_KEY",
  "SPORTSDB_BASE_URL",
  "SPORTSDB_API_KEY",
];

export const mediaSettings = (settings) => ({
  sportsDb: settings.SPORTSDB_URL,
  itunes: settings.ITUNES_SEARCH_URL,
  newsFeed: settings.NEWS_FEED_URL,
  controlUrl: settings.MEDIA_CONTROL_URL,
});

// The addresses the built UI calls by default, and the fake behind each.
const MEDIA_ADDRESSES = [
  ["https://www.thesportsdb.com/api/v1/json/3", "sportsDb"],
  ["https://itunes.apple.com/search", "itunes"],
  ["https://ok.surf/api/v1/cors/news-feed", "newsFeed"],
];

/**
 * The page's requests to the media services go to their loopback fakes, as
 * the same cross-origin requests (the fakes answer CORS).
 */
export async function routeMediaServices(context, media) {
  for (const [address, name] of MEDIA_ADDRESSES)
    await context.route(
      (url) => url.href.startsWith(address),
      async (route) => {
        const request = route.request();
        try {
          const response = await route.fetch({
            url: request.url().replace(address, media[name]),
          });
          await route.fulfill({ response });
        } catch {
          await route.abort().catch(() => {});
        }
      },
    );
}

/** What the page (or the API service) asked one media fake, oldest first. */
export async function mediaRequests(media, name) {
  const response = await fetch(`${media.controlUrl}/requests/${name}`);
  if (!response.ok) throw new Error(`requests of ${name}: ${response.status}`);
  return response.json();
}

/** Queues the next answers of one media fake (a status and a body, `times` over). */
export async function scriptMedia(media, name, status, body, times = 1) {
  for (let i = 0; i < times; ++i) {
    const response = await fetch(`${media.controlUrl}/script/${name}`, {
      method: "POST",
      body: JSON.stringify({ status, body }),
    });
    if (!response.ok) throw new Error(`script of ${name}: ${response.status}`);
  }
}
