/** The birthday celebration: when it triggers and what it says. */
import type { CalendarEvent } from "./types.ts";

export const BIRTHDAY_MARK = "🎂 Birthday";

export const BIRTHDAY_QUOTES: readonly string[] = [
  "Count your life by smiles, not tears. Count your age by friends, not years.",
  "Sunshine, cake, and digital serendipity. Have a manifest-level birthday!",
  "Another orbit completed. All systems report maximum joy.",
  "Your companions have pooled their glimmer for one wish: yours.",
  "Candles lit, confetti deployed, happiness compiled without errors.",
  "May your year be full of bright ideas and very few bugs.",
  "The swarm hums a little louder today. It hums for you.",
  "New age unlocked. Bonus stats: wisdom, wonder and extra cake.",
  "Today the whole terrarium glows in your honour.",
  "One more year of brilliant chaos. Keep manifesting.",
  "Birthday protocol engaged: laugh often, eat cake, repeat.",
  "You are the best update this timeline ever received.",
  "Wishing you a year as warm as a freshly rendered sunrise.",
  "Every candle is a tiny star. Make a galaxy of wishes.",
  "The personas agree, unanimously for once: happy birthday!",
  "Level up complete. The confetti is on the house.",
  "May your days be bright, your coffee strong and your cake enormous.",
  "A whole new chapter begins. The swarm cannot wait to read it.",
  "Celebrate loudly. The companions have already started.",
  "Joy levels nominal... no, wait: off the charts. Happy birthday!",
];

/** An event starting on `today` (local day) whose title marks a birthday. */
export function hasBirthdayToday(
  events: readonly CalendarEvent[],
  today: string,
  localDayOf: (event: CalendarEvent) => string,
): boolean {
  return events.some(
    (event) =>
      localDayOf(event) === today && event.summary.includes(BIRTHDAY_MARK),
  );
}
