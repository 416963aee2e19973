/**
 * The page a password reset mail links to: this path, with the code in the
 * fragment ("#oobCode=<code>"), so that it never reaches a server's logs.
 */
export const RESET_PAGE_PATH = "/reset-password";

export const isResetPage = (path: string): boolean =>
  path === RESET_PAGE_PATH || path === `${RESET_PAGE_PATH}/`;
