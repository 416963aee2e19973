/** The ids and handles that address the public documents: one path segment each. */
const UUID =
  /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

/** Share ids are random UUIDs; anything else addresses no share. */
export const isShareId = (id: string): boolean => UUID.test(id);

/**
 * A handle names one document: a single path segment of letters, digits,
 * "-" and "_" (a "/" would address another document).
 */
export const isHandle = (handle: string): boolean =>
  /^[A-Za-z0-9_-]{1,64}$/.test(handle);
