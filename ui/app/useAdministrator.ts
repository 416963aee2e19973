/**
 * Whether the signed-in person is an administrator: on the list the build
 * names, or on the one the service keeps (asked once per account), so a
 * deployment adds administrators without a new build.
 */
import { useEffect, useState } from "react";
import {
  deploymentSettings,
  isAdministrator,
} from "../foundation/settings/deployment.ts";
import type { AuthUser } from "../foundation/startup/authStatus.ts";

export const ACCOUNT_ROLE_PATH = "/api/account/role";

/** Asks the service about the signed-in caller; true only for a clear yes. */
export async function askServiceRole(
  request: (path: string) => Promise<Response>,
): Promise<boolean> {
  const response = await request(ACCOUNT_ROLE_PATH);
  if (!response.ok) return false;
  const body = (await response.json()) as { administrator?: unknown };
  return body.administrator === true;
}

export function useAdministrator(
  user: AuthUser | null,
  request: ((path: string) => Promise<Response>) | undefined,
): boolean {
  const configured = isAdministrator(deploymentSettings, user?.email);
  const [served, setServed] = useState<string | null>(null);
  const member = user && !user.isAnonymous ? user.uid : null;
  useEffect(() => {
    if (!member || !request) return;
    let current = true;
    askServiceRole(request).then(
      (yes) => current && setServed(yes ? member : null),
      (error: unknown) =>
        console.warn("Could not ask the service for the account role:", error),
    );
    return () => {
      current = false;
    };
  }, [member, request]);
  return configured || (member !== null && served === member);
}
