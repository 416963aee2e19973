/**
 * The member number shown as "#" + index. The cloud's profile function
 * computes the same number; both are checked against the same vectors.
 */
export function swarmIndex(
  uid: string | null | undefined,
  email: string | null | undefined,
  administratorEmails: readonly string[],
): number {
  if (email != null) {
    if (email === administratorEmails[0]) return 1;
    if (email === administratorEmails[1]) return 2;
  }
  if (!uid) return 42;
  let h = 0;
  for (let i = 0; i < uid.length; i++) {
    // The low 32 bits of h as a signed integer, shifted within 32 bits.
    h = uid.charCodeAt(i) + ((h | 0) << 5) - h;
  }
  return (Math.abs(h) % 420000) + 137;
}
