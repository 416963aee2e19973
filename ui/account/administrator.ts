import {
  deploymentSettings,
  isAdministrator as isConfiguredAdministrator,
} from "../foundation/settings/deployment.ts";

/** True for an e-mail in the configured administrator list (trimmed, lower-cased). */
export function isAdministrator(email: string | null | undefined): boolean {
  return isConfiguredAdministrator(deploymentSettings, email);
}
