/** The support address of the diagnostics tab (a build-time setting). */
const env = import.meta.env as Readonly<Record<string, unknown>>;
const configured = env["VITE_SUPPORT_EMAIL"];

export const SUPPORT_EMAIL =
  typeof configured === "string" && configured.trim() !== ""
    ? configured.trim()
    : "support@glimmetden.app";
