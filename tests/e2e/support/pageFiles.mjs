/**
 * The UI's own files a page has loaded (its page, scripts, styles, icons;
 * not the API's or the cloud's answers), as Chromium's resource timing
 * counts them: bytes on the wire (headers included), compressed body and
 * body as the page uses it. A file taken from the cache has transfer 0.
 */
export function pageFiles(page) {
  return page.evaluate(() =>
    [
      ...performance.getEntriesByType("navigation"),
      ...performance.getEntriesByType("resource"),
    ]
      .filter((e) => {
        const url = new URL(e.name);
        return (
          url.origin === location.origin &&
          !/^\/(api|cloud)\//.test(url.pathname)
        );
      })
      .map((e) => ({
        path: new URL(e.name).pathname,
        transfer: e.transferSize,
        encoded: e.encodedBodySize,
        decoded: e.decodedBodySize,
      })),
  );
}
