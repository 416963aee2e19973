import { gridTargets } from "../stages.ts";

const LOOKS = {
  grid3: { columns: 3, target: ["🧯", "HYDRANT"], other: ["🌳", "TREE"] },
  grid4: { columns: 4, target: ["🚸", "WALKWAY"], other: ["☁️", "SKY"] },
} as const;

/** The grid stages: cells to toggle; the overlay's verify button judges them. */
export function GridStage({
  grid,
  seed,
  selection,
  onToggle,
}: {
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
      aria-label="Image squares"
      className="grid gap-1"
      style={{ gridTemplateColumns: `repeat(${look.columns}, minmax(0, 1fr))` }}
    >
      {Array.from({ length: count }, (_, cell) => {
        const [emoji, label] = targets.has(cell) ? look.target : look.other;
        return (
          <button
            key={cell}
            type="button"
            className="gauntlet-cell grid aspect-square place-items-center rounded-md border border-slate-600 text-xs font-bold"
            aria-pressed={selection.has(cell)}
            aria-label={`Square ${cell + 1}: ${label}`}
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
