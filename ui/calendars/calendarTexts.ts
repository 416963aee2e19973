/** The notices of linked calendars, in the system's own words. */
export const NOTICES = {
  maxAccounts: "Maximum of 5 accounts supported.",
  notConfigured:
    "Google Integration is not fully configured on this server. Please set GOOGLE_CALENDAR_CLIENT_ID in secrets.",
  popupBlocked:
    "Popup was blocked by your browser! Please allow popups for this site to link with Google.",
  linkFailed: "Google Calendar synchronization failed. Please try again.",
  added: "Google account added! 🗓️",
  reconnected: "Account reconnected!",
  cancelled: "Connection cancelled.",
  removed: "Account removed.",
  quota: (email: string) =>
    `Calendar sync quota/rate limit exceeded on ${email}. Synchronization paused.`,
  forbidden: (email: string) =>
    `Permission denied on calendar for ${email}. Synchronization paused.`,
  stale:
    "Some calendars could not be refreshed just now. Their last loaded events are still shown.",
  connectFirst: "Please connect a calendar first.",
  eventAdded: "Event added to selected calendars! 🎊",
  eventNotAdded: "Failed to add event to all selected calendars.",
  eventDeleted: "Event deleted.",
  eventNotDeleted: "Deletion failed.",
} as const;
