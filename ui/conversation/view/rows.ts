/** How a group's root element becomes a row of the windowed list. */

/** The class of every row; the list sets each row's position itself. */
export const ROW_CLASS = "absolute inset-x-0";

/** What the group's root element carries as a row of a windowed list. */
export interface RowAttributes {
  ref?: (element: HTMLElement | null) => void;
  "data-index"?: number;
  "data-group-key"?: string;
  className: string;
}
