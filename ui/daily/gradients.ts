/**
 * The gradient template that stands in for a meme photo that cannot be
 * shown: an emoji and a colour gradient picked by the first keyword rule
 * that the meme's title contains (case-insensitive).
 */
export interface GradientTemplate {
  readonly emoji: string;
  /** A CSS background from this table only (never from outside input). */
  readonly background: string;
}

const g = (from: string, to: string) =>
  `linear-gradient(135deg, ${from}, ${to})`;

const RULES: readonly (readonly [readonly string[], string, string])[] = [
  [["dandelion"], "🌼", g("#facc15", "#f97316")],
  [["sixty-seven", "67"], "⚡", g("#fde047", "#7c3aed")],
  [["rickroll"], "🎵", g("#ec4899", "#6366f1")],
  [["skeleton"], "💀", g("#1f2937", "#f97316")],
  [["christmas"], "🎄", g("#16a34a", "#dc2626")],
  [["september"], "🎶", g("#f59e0b", "#b45309")],
  [["love"], "💖", g("#f472b6", "#e11d48")],
  [["sparkler"], "🎆", g("#1e3a8a", "#f43f5e")],
  [["sleep", "slumber"], "😴", g("#312e81", "#6366f1")],
  [["coffee"], "☕", g("#78350f", "#d97706")],
  [["code"], "💻", g("#0f172a", "#22c55e")],
  [["frog"], "🐸", g("#15803d", "#84cc16")],
  [["yoga"], "🧘", g("#0d9488", "#a7f3d0")],
  [["laptop", "developer"], "💻", g("#1e293b", "#38bdf8")],
  [["cat"], "🐱", g("#fb923c", "#fde68a")],
  [["overload"], "🧠", g("#be185d", "#7c3aed")],
  [["semicolon"], "💬", g("#334155", "#0ea5e9")],
  [["bug"], "🐛", g("#166534", "#facc15")],
  [["zen"], "🧘", g("#0f766e", "#99f6e4")],
  [["hourglass"], "⌛", g("#92400e", "#fcd34d")],
  [["cyberpunk", "scripting"], "🕶️", g("#7e22ce", "#06b6d4")],
  [["servers", "dopamine"], "🖥️", g("#1d4ed8", "#f472b6")],
  [["desert", "marginalized"], "🌵", g("#ca8a04", "#65a30d")],
  [["controller", "gamer"], "🎮", g("#4c1d95", "#22d3ee")],
  [["dog", "cozy"], "🐶", g("#a16207", "#fde68a")],
  [["neon", "weekend"], "🌈", g("#db2777", "#22d3ee")],
  [["doctor", "rubber"], "🩺", g("#facc15", "#0ea5e9")],
  [["mountain", "dark mode"], "🏔️", g("#0f172a", "#64748b")],
  [["retro", "scroll"], "📺", g("#9333ea", "#f97316")],
  [["pizza"], "🍕", g("#dc2626", "#fbbf24")],
  [["mouse", "git"], "🐭", g("#f97316", "#111827")],
  [["space", "star"], "🚀", g("#020617", "#6366f1")],
  [["forest", "internet"], "🌲", g("#14532d", "#4ade80")],
  [["ocean", "legacy"], "🌊", g("#0c4a6e", "#22d3ee")],
  [["chart", "prompt"], "📊", g("#1e40af", "#a855f7")],
  [["books", "smart"], "📚", g("#7c2d12", "#f59e0b")],
  [["office", "excel"], "💼", g("#166534", "#10b981")],
  [["keyboard", "desk"], "⌨️", g("#374151", "#a78bfa")],
  [["cloud", "imposter"], "☁️", g("#64748b", "#e0f2fe")],
  [["robot", "merge"], "🤖", g("#475569", "#ef4444")],
];

const OTHERWISE: GradientTemplate = {
  emoji: "🔥",
  background: g("#ea580c", "#be123c"),
};

export function gradientFor(title: string): GradientTemplate {
  const lower = title.toLowerCase();
  const rule = RULES.find(([words]) => words.some((w) => lower.includes(w)));
  return rule ? { emoji: rule[1], background: rule[2] } : OTHERWISE;
}
