/**
 * Which card answers a prompt: only the first word counts. Each entry whose
 * keywords hold it becomes a candidate; a clear winner dominates, close
 * scores open the resolver.
 */
import {
  RESOLVER,
  type Candidate,
  type Catalogue,
  type DetectionOutcome,
  type PanelType,
} from "./types.ts";

/** A lead this large (or larger) lets the best candidate win outright. */
export const DOMINANCE_MARGIN = 0.15;
// Scores are decimals like 0.95 and 0.8 whose difference is not exact.
const EPSILON = 1e-9;

/**
 * The prompt's first word: lower case, stripped of leading and trailing
 * characters other than a–z and 0–9 ("Weather," and "(weather" give "weather").
 */
export function firstWord(prompt: unknown): string {
  if (typeof prompt !== "string") return "";
  const first = prompt.trim().split(/\s+/, 1)[0] ?? "";
  return first.toLowerCase().replace(/^[^a-z0-9]+|[^a-z0-9]+$/g, "");
}

export function candidatesFor(
  prompt: unknown,
  catalogue: Catalogue,
): Candidate[] {
  const word = firstWord(prompt);
  if (word === "" || typeof prompt !== "string") return [];
  const found: Candidate[] = [];
  for (const entry of catalogue) {
    if (!entry.keywords.includes(word)) continue;
    const evaluation = entry.evaluate(prompt);
    const scored = evaluation !== null && evaluation.confidenceScore > 0;
    found.push({
      id: entry.id,
      name: entry.name,
      displayName: entry.name,
      cardType: entry.cardType,
      resolverLabel: scored
        ? evaluation.resolverLabel
        : `${entry.name} Smart Card`,
      confidenceScore: scored ? evaluation.confidenceScore : 0.95,
      matchingReason: `First word "${word}" matches command keyword`,
    });
  }
  // Array.prototype.sort is stable: equal scores keep catalogue order.
  return found.sort((a, b) => b.confidenceScore - a.confidenceScore);
}

export function detectionOutcome(
  options: readonly Candidate[],
): DetectionOutcome {
  const [first, second] = options;
  if (!first) return { showResolver: false, dominantCard: null, options };
  const dominates =
    !second ||
    first.confidenceScore - second.confidenceScore >=
      DOMINANCE_MARGIN - EPSILON;
  return dominates
    ? {
        showResolver: false,
        dominantCard: { id: first.id, name: first.name },
        options,
      }
    : { showResolver: true, dominantCard: null, options };
}

/** The card detector: the panel type that answers a prompt, or null. */
export function detectSmartCard(
  prompt: unknown,
  catalogue: Catalogue,
): PanelType | null {
  if (typeof prompt !== "string") return null;
  const options = candidatesFor(prompt, catalogue);
  if (options.length === 0) return null;
  const outcome = detectionOutcome(options);
  if (outcome.showResolver) return RESOLVER;
  return options[0]!.cardType;
}
