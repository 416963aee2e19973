/**
 * The client as a script for browser tests (bundled by the test itself):
 * exposes the factory on the page so a test can drive a real browser's
 * fetch, local storage and IndexedDB.
 */
import { googleIdentityServicesProvider } from "../auth/googleProvider.ts";
import { createCloudClient } from "../client.ts";
import { serverTimestamp } from "../db/values.ts";

// Google cannot be reached from the test machine: the script never loads.
const noGoogle = googleIdentityServicesProvider({
  clientId: "test-client.apps.example",
  scriptUrl: "http://127.0.0.1:9/gsi/client",
});

Object.assign(globalThis, {
  glimmetCloudTest: {
    open: () =>
      createCloudClient({
        baseUrl: `${location.origin}/cloud`,
        google: noGoogle,
        indexedDB: globalThis.indexedDB,
        retry: { initialMs: 100, maxMs: 1000 },
      }),
    serverTimestamp,
  },
});
