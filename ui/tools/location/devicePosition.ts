/**
 * The device's position, shared by every card: one device request at a
 * time, whose answer every caller waiting meanwhile receives; a success is
 * kept for the rest of the run, a failure lets the next caller ask again.
 */

export interface Coordinates {
  readonly lat: number;
  readonly lon: number;
}

export interface PositionSource {
  getCurrentPosition(
    success: (position: {
      coords: { latitude: number; longitude: number };
    }) => void,
    failure: (error: { message?: string }) => void,
    options?: PositionOptions,
  ): void;
}

export const POSITION_TIMEOUT_MS = 8_000;
// The device's own time-out runs only once the person has answered its
// prompt; an unanswered prompt gives up after this long.
const UNANSWERED_MS = 60_000;

export interface DevicePosition {
  get(): Promise<Coordinates>;
}

const browserSource = (): PositionSource | undefined =>
  globalThis.navigator?.geolocation ?? undefined;

export function createDevicePosition(
  source: () => PositionSource | undefined = browserSource,
): DevicePosition {
  let known: Coordinates | undefined;
  let pending: Promise<Coordinates> | undefined;

  const ask = (geolocation: PositionSource) =>
    new Promise<Coordinates>((resolve, reject) => {
      const guard = setTimeout(
        () => reject(new Error("Geolocation timed out.")),
        UNANSWERED_MS,
      );
      geolocation.getCurrentPosition(
        (position) => {
          clearTimeout(guard);
          resolve({
            lat: position.coords.latitude,
            lon: position.coords.longitude,
          });
        },
        (error) => {
          clearTimeout(guard);
          reject(new Error(error.message || "Geolocation denied."));
        },
        { timeout: POSITION_TIMEOUT_MS },
      );
    });

  return {
    get() {
      if (known) return Promise.resolve(known);
      if (pending) return pending;
      const geolocation = source();
      if (!geolocation)
        return Promise.reject(
          new Error("Geolocation not supported by browser."),
        );
      pending = ask(geolocation).then(
        (position) => {
          known = position;
          pending = undefined;
          return position;
        },
        (error: unknown) => {
          pending = undefined;
          throw error;
        },
      );
      return pending;
    },
  };
}
