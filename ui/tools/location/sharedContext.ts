/** The one location context of this window, shared by every maps card. */
import { createLocationContext } from "./locationContext.ts";

export const locationContext = createLocationContext();
