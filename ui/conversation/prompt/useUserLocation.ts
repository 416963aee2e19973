import { useEffect, useRef, useState } from "react";
import type { UserLocation } from "./personaSettings.ts";

export interface PositionService {
  getCurrentPosition(
    success: (position: {
      coords: { latitude: number; longitude: number };
    }) => void,
    failure: (error: unknown) => void,
    options?: PositionOptions,
  ): void;
}

const browserPositionService = (): PositionService | undefined =>
  globalThis.navigator?.geolocation ?? undefined;

/**
 * The user's position, asked once from the platform whenever map data is
 * allowed and no position is known yet. Kept until the window reloads.
 */
export function useUserLocation(
  mapsAllowed: boolean,
  service: () => PositionService | undefined = browserPositionService,
): UserLocation | null {
  const [location, setLocation] = useState<UserLocation | null>(null);
  const asking = useRef(false);
  useEffect(() => {
    if (!mapsAllowed || location || asking.current) return;
    const geolocation = service();
    if (!geolocation) {
      console.error("Geolocation error:", "position service unavailable");
      return;
    }
    asking.current = true;
    geolocation.getCurrentPosition(
      (position) => {
        asking.current = false;
        setLocation({
          lat: position.coords.latitude,
          lng: position.coords.longitude,
        });
      },
      (error) => {
        asking.current = false;
        console.error("Geolocation error:", error);
      },
      { enableHighAccuracy: true, timeout: 15_000, maximumAge: 60_000 },
    );
  }, [mapsAllowed, location, service]);
  return location;
}
