/**
 * Long replies are clipped to their first five lines. The measure is the
 * rendered height of the reply's blocks divided by its line height.
 */
export const CLIP_LINES = 5;
/** A little above five so rounding of a five-line reply does not clip it. */
export const CLIP_THRESHOLD_LINES = 5.05;
const FALLBACK_FONT_PX = 14;
const LINE_HEIGHT_PER_FONT = 1.625;

export interface Clip {
  readonly clipped: boolean;
  /** Height of the first five lines, in pixels. */
  readonly heightPx: number;
}

export function clipFor(contentHeightPx: number, lineHeightPx: number): Clip {
  const lines = lineHeightPx > 0 ? contentHeightPx / lineHeightPx : 0;
  return {
    clipped: lines > CLIP_THRESHOLD_LINES,
    heightPx: CLIP_LINES * lineHeightPx,
  };
}

type StyleOf = (element: Element) => {
  lineHeight: string;
  fontSize: string;
};

/** Line height from the first text block, else 1.625 × the font size (14 px when unknown). */
export function lineHeightOf(
  container: Element,
  styleOf: StyleOf = (element) => getComputedStyle(element),
): number {
  const block =
    container.querySelector("p, li, h1, h2, h3, h4, h5, h6, span") ?? container;
  const style = styleOf(block);
  const lineHeight = parseFloat(style.lineHeight);
  if (Number.isFinite(lineHeight) && lineHeight > 0) return lineHeight;
  const font = parseFloat(style.fontSize);
  return (
    LINE_HEIGHT_PER_FONT *
    (Number.isFinite(font) && font > 0 ? font : FALLBACK_FONT_PX)
  );
}

/** Sum of the rendered block heights (margins between blocks included). */
export function blocksHeight(container: HTMLElement): number {
  const blocks = Array.from(container.children) as HTMLElement[];
  if (blocks.length === 0) return container.scrollHeight;
  const first = blocks[0]!.getBoundingClientRect();
  const last = blocks.at(-1)!.getBoundingClientRect();
  return Math.max(last.bottom - first.top, container.scrollHeight);
}
