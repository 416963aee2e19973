/**
 * A group's height before it has been drawn, close enough that scrolling
 * into unmeasured groups barely moves the page once they are measured.
 */
import type { MessageGroup } from "./grouping.ts";

const CARD_MIN_PX = 272; // the grid's 17rem columns
const CARD_GAP_PX = 12;
const CARD_PX = 264; // a reply clipped to five lines, with its action bar
const LOADING_CARD_PX = 200;
const USER_PADDING_PX = 24;
const USER_LINE_PX = 20;
const USER_CHARS_PER_LINE = 70;
const USER_COLLAPSED_PX = 230; // a long prompt shows 200 px and its button
const ATTACHMENT_PX = 90;

export function estimatedHeight(group: MessageGroup, widthPx: number): number {
  if (group.kind === "user") {
    const { content, attachment } = group.message;
    const lines = content
      .split("\n")
      .reduce(
        (sum, line) =>
          sum + Math.max(1, Math.ceil(line.length / USER_CHARS_PER_LINE)),
        0,
      );
    return (
      Math.min(USER_COLLAPSED_PX, USER_PADDING_PX + lines * USER_LINE_PX) +
      (attachment ? ATTACHMENT_PX : 0)
    );
  }
  const columns = Math.max(
    1,
    Math.floor((widthPx + CARD_GAP_PX) / (CARD_MIN_PX + CARD_GAP_PX)),
  );
  const loading = group.messages.every((m) => m.status === "loading");
  const rows = Math.ceil(Math.max(1, group.messages.length) / columns);
  return (
    rows * (loading ? LOADING_CARD_PX : CARD_PX) + (rows - 1) * CARD_GAP_PX
  );
}
