import type { AgeState } from "./ageWarden.ts";

const CARDS = {
  guest: [
    "Unavailable in Guest Mode",
    "Guest sessions do not collect a Date of Birth. Sign in to verify eligibility for restricted modes.",
  ],
  under13: [
    "Restricted",
    "Age verification complete. Restricted nodes remain sealed while this profile is under the protection threshold.",
  ],
  age13Plus: [
    "Age Warden Cleared",
    "13+ node clearance confirmed. Restricted systems may unlock when requested.",
  ],
  unknown: [
    "Age Signal Incomplete",
    "No clearance token issued. Complete Date of Birth verification to map this node.",
  ],
} as const;

/** The account's age clearance, in the diagnostics tab. */
export function AgeStatusCard({ state }: { state: AgeState }) {
  const [title, body] = CARDS[state.kind === "guest" ? "guest" : state.group];
  return (
    <section aria-label="Age Warden Protocol" className="card space-y-1">
      <h3 className="text-sm font-semibold tracking-wide uppercase">
        Age Warden Protocol
      </h3>
      <p className="font-semibold">{title}</p>
      <p className="text-sm">{body}</p>
    </section>
  );
}
