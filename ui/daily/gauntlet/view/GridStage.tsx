import type { TextKey } from "../../../foundation/i18n/translate.ts";
import { fill } from "../../../foundation/i18n/translate.ts";
import { gridTargets } from "../stages.ts";

const LOOKS = {
  grid3: {
    columns: 3,
    target: ["🧯", "gauntlet_cell_hydrant"],
    other: ["🌳", "gauntlet_cell_tree"],
  },
  grid4: {
    columns: 4,
    target: ["🚸", "gauntlet_cell_walkway"],
    other: ["☁️", "gauntlet_cell_sky"],
  },
} as const satisfies Record<
  string,
  { columns: number; target: [string, TextKey]; other: [string, TextKey] }
>;

/** The grid stages: cells to toggle; the overlay's verify button judges them. */
export function GridStage({
  grid,
  seed,
  selection,
  onToggle,
  t,
}: {
  t: (key: TextKey) => string;
  grid: "grid3" | "grid4";
  seed: number;
  selection: ReadonlySet<number>;
  onToggle: (cell: number) => void;
}) {
  const look = LOOKS[grid];
  const targets = new Set(gridTargets(seed, grid));
  const count = look.columns * look.columns;
  return (
    <div
      role="group"
      aria-label={t("gauntlet_image_squares")}
      className="grid gap-1"
      style={{ gridTemplateColumns: `repeat(${look.columns}, minmax(0, 1fr))` }}
    >
      {Array.from({ length: count }, (_, cell) => {
        const [emoji, key] = targets.has(cell) ? look.target : look.other;
        const label = t(key);
        return (
          <button
            key={cell}
            type="button"
            className="gauntlet-cell grid aspect-square place-items-center rounded-md border border-slate-600 text-xs font-bold"
            aria-pressed={selection.has(cell)}
            aria-label={fill(t("gauntlet_square_of"), { n: cell + 1, label })}
            onClick={() => onToggle(cell)}
          >
            <span aria-hidden="true" className="text-2xl">
              {emoji}
            </span>
            <span aria-hidden="true">{label}</span>
          </button>
        );
      })}
    </div>
  );
}
