/**
 * The cloud client every feature uses to sign in, read and write documents
 * and call the service's functions. Feature code imports from here only.
 */
import { hostedApiOrigin } from "../platform/runtime.ts";
import { deploymentSettings } from "../settings/deployment.ts";
import { googleIdentityServicesProvider } from "./auth/googleProvider.ts";
import { createCloudClient } from "./client.ts";
import type { CloudClient } from "./types.ts";

export { CloudError } from "./errors.ts";
export { Timestamp, serverTimestamp, type DocumentData } from "./db/values.ts";
export type * from "./types.ts";

/** The service's address: the configured cloud origin, else the API origin, + "/cloud". */
export function cloudBaseUrl(
  configuredOrigin: string,
  apiOrigin: string,
): string {
  return `${configuredOrigin || apiOrigin}/cloud`;
}

let shared: CloudClient | null = null;

/** The page's one client over the deployment's service, made on first use. */
export function cloud(): CloudClient {
  shared ??= createCloudClient({
    baseUrl: cloudBaseUrl(deploymentSettings.cloud.origin, hostedApiOrigin),
    google: googleIdentityServicesProvider({
      clientId: deploymentSettings.googleClientId,
      scriptUrl: deploymentSettings.outside.gsiClientUrl,
    }),
    indexedDB: globalThis.indexedDB,
  });
  return shared;
}
