/** The one device position of this window, shared by every card. */
import { createDevicePosition } from "./devicePosition.ts";

export const devicePosition = createDevicePosition();
