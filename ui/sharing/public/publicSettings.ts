/** The maker shown in the public profile's breadcrumb (build-time settings). */
const env = import.meta.env as Record<string, string | undefined>;

export const makerSite = {
  name: env["VITE_MAKER_NAME"]?.trim() || "Glimmet Labs",
  url: env["VITE_MAKER_URL"]?.trim() || "/",
} as const;
