/** The account service's rule for new passwords (the hosted service's minimum). */
export const MIN_PASSWORD_LENGTH = 6;
