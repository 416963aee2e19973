/**
 * Only the groups near the viewport are in the page: each is measured as it
 * is drawn, the others hold their measured (or estimated) height, and the
 * scroll position stays on what the person reads while heights settle.
 */
import {
  defaultRangeExtractor,
  observeElementRect,
  useVirtualizer,
  type Range,
  type Rect,
  type Virtualizer,
} from "@tanstack/react-virtual";
import {
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type ReactNode,
  type Ref,
  type RefObject,
} from "react";

/** Room left above a prompt brought into view. */
export const PROMPT_MARGIN_PX = 8;
const GAP_PX = 16;
/** Groups drawn beyond each edge of the viewport. */
const OVERSCAN = 2;
/**
 * A conversation of up to this many groups (twenty turns) is drawn whole:
 * it costs little, and the browser's find in page still sees all of it.
 */
const DRAWN_WHOLE = 40;

/** Scroll commands that work whether or not their target is drawn. */
export interface ConversationScroll {
  toEnd(behavior: "smooth" | "instant"): void;
  /** Brings the group keyed `key` to the top; false when there is none. */
  toGroup(key: string): boolean;
}

/**
 * Draws group `index` as a row of the list: its root element takes
 * `measure` as its ref and the attributes of `RowAttributes` (rows.ts).
 */
type RowOf = (
  index: number,
  measure: (element: HTMLElement | null) => void,
) => ReactNode;

/**
 * The box's size as the virtualiser sees it. A box not laid out (no height
 * yet, or a document without layout) counts as one window high, so the
 * groups at its start are drawn rather than none.
 */
function observeBoxRect(
  instance: Virtualizer<HTMLElement, Element>,
  report: (rect: Rect) => void,
) {
  return observeElementRect(instance, (rect) =>
    report(rect.height > 0 ? rect : { ...rect, height: window.innerHeight }),
  );
}

export function WindowedTurns(props: {
  scroller: RefObject<HTMLElement | null>;
  keys: readonly string[];
  /** A group's height before it is drawn, for a list this wide. */
  estimate: (index: number, widthPx: number) => number;
  row: RowOf;
  handle?: Ref<ConversationScroll> | undefined;
}) {
  const { keys, scroller, estimate } = props;
  const list = useRef<HTMLDivElement>(null);
  // Where the list starts inside the scrolled content (padding, the chaos pill).
  const [margin, setMargin] = useState(0);
  // The group holding keyboard focus stays drawn, wherever the view goes.
  const [focused, setFocused] = useState<string | null>(null);
  const focusedIndex = focused === null ? -1 : keys.indexOf(focused);

  const getItemKey = useCallback((index: number) => keys[index]!, [keys]);
  const estimateSize = useCallback(
    (index: number) =>
      estimate(
        index,
        list.current?.clientWidth ?? scroller.current?.clientWidth ?? 1024,
      ),
    [estimate, scroller],
  );
  const rangeExtractor = useCallback(
    (range: Range) => {
      if (range.count <= DRAWN_WHOLE)
        return Array.from({ length: range.count }, (_, i) => i);
      const drawn = defaultRangeExtractor(range);
      if (focusedIndex < 0 || drawn.includes(focusedIndex)) return drawn;
      return [...drawn, focusedIndex].sort((a, b) => a - b);
    },
    [focusedIndex],
  );
  const virtualizer = useVirtualizer({
    count: keys.length,
    getScrollElement: () => scroller.current,
    observeElementRect: observeBoxRect,
    estimateSize,
    getItemKey,
    rangeExtractor,
    overscan: OVERSCAN,
    gap: GAP_PX,
    scrollMargin: margin,
    scrollPaddingStart: PROMPT_MARGIN_PX,
    // At the bottom, growing replies keep the bottom in view.
    anchorTo: "end",
    // Rows move without being drawn again: only a change of the drawn
    // range redraws the list, and a memoised group keeps its props.
    directDomUpdates: true,
    directDomUpdatesMode: "position",
  });

  // The scrolling box is an ancestor: drawn together with this list, its ref
  // is set only after the list's own layout effects ran, so the virtualiser
  // found no box. Give it the box before a command and after every draw.
  const connect = () => {
    if (virtualizer.scrollElement !== scroller.current)
      virtualizer._willUpdate();
  };
  useEffect(connect);

  useLayoutEffect(() => {
    const at = list.current;
    const box = scroller.current;
    if (!at || !box) return;
    const top =
      at.getBoundingClientRect().top -
      box.getBoundingClientRect().top +
      box.scrollTop;
    if (Math.abs(top - margin) >= 1) setMargin(top);
  });

  useImperativeHandle(
    props.handle,
    () => ({
      toEnd(behavior) {
        connect();
        virtualizer.scrollToEnd({ behavior });
      },
      toGroup(key) {
        const index = keys.indexOf(key);
        if (index < 0) return false;
        connect();
        virtualizer.scrollToIndex(index, {
          align: "start",
          behavior: "instant",
        });
        return true;
      },
    }),
    [virtualizer, keys],
  );

  const keyOf = (target: EventTarget | null) =>
    target instanceof Element
      ? (target.closest<HTMLElement>("[data-group-key]")?.dataset.groupKey ??
        null)
      : null;
  const onFocus = (event: FocusEvent) => setFocused(keyOf(event.target));
  const onBlur = (event: FocusEvent) => {
    if (!list.current?.contains(event.relatedTarget as Node | null))
      setFocused(null);
  };

  return (
    <div
      ref={(element) => {
        list.current = element;
        virtualizer.containerRef(element);
      }}
      data-turns
      className="relative"
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {virtualizer
        .getVirtualItems()
        .map((item) => props.row(item.index, virtualizer.measureElement))}
    </div>
  );
}
