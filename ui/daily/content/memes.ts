/**
 * The meme tables: the special memes of fixed days and the 32 rotating ones.
 * Photos are named here by `photo`; where an outside photo lives is a
 * deployment setting (see ../memePhotos.ts).
 */
export interface MemeEffects {
  readonly lightning: boolean;
  readonly laserEyes: boolean;
  readonly shake: boolean;
  readonly deepFried: boolean;
}

export interface MemeEntry extends MemeEffects {
  readonly title: string;
  readonly topText: string;
  readonly bottomText: string;
  readonly caption: string;
  /** A "/" path of the program's own images, or the name of an outside photo. */
  readonly photo: string;
}

const NO_EFFECTS: MemeEffects = {
  lightning: false,
  laserEyes: false,
  shake: false,
  deepFried: false,
};

type Effect = keyof MemeEffects;

function meme(
  title: string,
  topText: string,
  bottomText: string,
  caption: string,
  photo: string,
  effects: readonly Effect[] = [],
): MemeEntry {
  const on = Object.fromEntries(effects.map((e) => [e, true]));
  return { ...NO_EFFECTS, ...on, title, topText, bottomText, caption, photo };
}

/** Memes of fixed days (month-day "MM-DD"), whatever the year. */
export const SPECIAL_MEMES: Readonly<Record<string, MemeEntry>> = {
  "01-28": meme(
    "Golden Dandelion",
    "WHEN THE WISH FINALLY LOADS",
    "AND IT IS PURE GOLD",
    "One breath, a thousand wishes, zero regrets.",
    "/golden_dandelion_laser.jpg",
    ["lightning", "laserEyes"],
  ),
  "06-07": meme(
    "Legendary Sixty-Seven",
    "SIX SEVEN",
    "SIX SEVEN SIX SEVEN",
    "Nobody knows what it means. Everybody screams it anyway.",
    "/screaming_lightning_kid.jpg",
    ["lightning", "laserEyes", "shake"],
  ),
  "04-01": meme(
    "The Rickroll Protocol",
    "CLICKED A LINK TO THE RELEASE NOTES",
    "NEVER GONNA GIVE YOU UP",
    "You know the rules, and so do I.",
    "rickroll",
  ),
  "10-31": meme(
    "Spooky Skeleton Dance",
    "WHEN THE CALCIUM HITS",
    "AND THE BONES START RATTLING",
    "Doot doot. The skeletons have entered the chat.",
    "skeleton",
    ["lightning", "shake"],
  ),
  "12-25": meme(
    "The Christmas Spark",
    "UNWRAPS THE BIGGEST GIFT",
    "IT'S SOCKS AGAIN",
    "Festive cheer, delivered on schedule.",
    "christmas",
  ),
  "09-21": meme(
    "September Resonance",
    "DO YOU REMEMBER",
    "THE TWENTY-FIRST NIGHT OF SEPTEMBER",
    "Ba-dee-ya. The groove is timeless.",
    "september",
    ["lightning"],
  ),
  "02-14": meme(
    "Love Overload",
    "SENDS ONE HEART EMOJI",
    "RECEIVES FORTY-SEVEN BACK",
    "Affection buffers overflowing.",
    "love",
  ),
  "07-04": meme(
    "Sparkler Chaos",
    "HOLDS ONE SPARKLER",
    "BECOMES THE MAIN CHARACTER",
    "Light it, wave it, write your name in the dark.",
    "sparkler",
    ["lightning"],
  ),
};

/** The rotating memes; a day's meme is chosen by its seed modulo their count. */
export const ROTATING_MEMES: readonly MemeEntry[] = [
  meme(
    "Deep Exertion Slumber",
    "TOLD MYSELF I'D NAP FOR TEN MINUTES",
    "WOKE UP IN A DIFFERENT TIME ZONE",
    "Rest is a feature, not a bug.",
    "slumber",
  ),
  meme(
    "Morning Coffee Overdrive",
    "FIRST CUP: I CAN DO THIS",
    "FIFTH CUP: I CAN HEAR COLOURS",
    "Caffeine levels within acceptable chaos.",
    "coffee",
  ),
  meme(
    "Logical Module Conflict",
    "TWO MODULES IMPORT EACH OTHER",
    "NOBODY KNOWS WHO STARTED IT",
    "A circle of trust, broken.",
    "conflict",
  ),
  meme(
    "Mid-Week Madness My Dudes",
    "IT IS WEDNESDAY",
    "MY DUDES",
    "Halfway there, fully unhinged.",
    "wednesday",
    ["lightning", "shake"],
  ),
  meme(
    "Almost-Friday Mirage",
    "SEES THURSDAY ON THE CALENDAR",
    "CALLS IT FRIDAY ANYWAY",
    "So close you can almost taste the weekend.",
    "mirage",
  ),
  meme(
    "Friday Release High-Dive",
    "DEPLOYS TO PRODUCTION AT 4:59 PM",
    "LOGS OFF AT 5:00 PM",
    "Bold moves for bold people.",
    "release",
    ["lightning", "laserEyes", "deepFried"],
  ),
  meme(
    "Sovereign Cardboard Box",
    "BUYS THE CAT A FANCY BED",
    "CAT RULES FROM THE BOX IT CAME IN",
    "An empire of corrugated dreams.",
    "box",
  ),
  meme(
    "Mega Cognitive Overload",
    "OPENS ONE MORE TAB",
    "BRAIN RUNS OUT OF MEMORY",
    "Forty-two tabs and counting.",
    "overload",
  ),
  meme(
    "Semicolon Sabotage",
    "CODE FAILS WITH 243 FATAL ERRORS",
    "FOUND A MISSING SEMICOLON AT LINE 832",
    "One tiny mark, one giant meltdown.",
    "semicolon",
  ),
  meme(
    "Infinite Bug Replication",
    "FIXES ONE BUG",
    "THREE NEW BUGS APPEAR",
    "The hydra of software development.",
    "bug",
  ),
  meme(
    "Zen Principle Chill",
    "THE BUILD IS RED",
    "I AM AT PEACE",
    "Breathe in, rebuild, breathe out.",
    "zen",
  ),
  meme(
    "Temporal Hourglass Loop",
    "SAYS JUST FIVE MORE MINUTES",
    "THREE HOURS LATER",
    "Time is a flat circle.",
    "hourglass",
  ),
  meme(
    "Over-engineered Scripting",
    "WRITES A SCRIPT TO SAVE FIVE MINUTES",
    "SPENDS FIVE DAYS ON THE SCRIPT",
    "Automation, the long way round.",
    "scripting",
  ),
  meme(
    "Dopamine Injection Winner",
    "THE TESTS PASS ON THE FIRST TRY",
    "SUSPICIOUS, BUT I'LL TAKE IT",
    "Pure serotonin, straight from CI.",
    "dopamine",
  ),
  meme(
    "CSS Marginalized Disaster",
    "CENTRES ONE DIV",
    "THE WHOLE LAYOUT COLLAPSES",
    "Margin: auto; hope: none.",
    "css",
  ),
  meme(
    "Gamer's Hype Victory",
    "ONE HP LEFT",
    "WINS THE WHOLE MATCH",
    "Clutch plays only.",
    "gamer",
  ),
  meme(
    "Domestic Sovereignty Bed",
    "PLANS A PRODUCTIVE SATURDAY",
    "THE BED HAS OTHER PLANS",
    "The duvet always wins.",
    "bed",
  ),
  meme(
    "Weekend Relativity Mirage",
    "FIVE WORKDAYS FEEL LIKE A MONTH",
    "TWO WEEKEND DAYS FEEL LIKE AN HOUR",
    "Einstein was right about time.",
    "weekend",
  ),
  meme(
    "Rubber Duck Debugging",
    "EXPLAINS THE BUG TO A RUBBER DUCK",
    "SOLVES IT MID-SENTENCE",
    "The duck takes all the credit.",
    "rubber-duck",
  ),
  meme(
    "Dark Mode Sanctuary",
    "SOMEONE OPENS A LIGHT-MODE PAGE",
    "AT THREE IN THE MORNING",
    "My eyes, my precious eyes.",
    "dark-mode",
  ),
  meme(
    "Infinite Scroll Doom",
    "OPENS THE APP FOR ONE SECOND",
    "LOOKS UP: IT IS DARK OUTSIDE",
    "The feed never ends, and neither does the night.",
    "scroll",
  ),
  meme(
    "StackOverflow Copypasta",
    "COPIES THE ANSWER FROM 2011",
    "IT WORKS AND NOBODY KNOWS WHY",
    "Standing on the shoulders of strangers.",
    "copypasta",
  ),
  meme(
    "The Git Push Panic",
    "TYPES GIT PUSH --FORCE",
    "ON THE MAIN BRANCH",
    "History has been rewritten.",
    "git",
    ["lightning", "laserEyes", "shake"],
  ),
  meme(
    "Pizza Powered Coding",
    "THE SPRINT ENDS TOMORROW",
    "ORDERS FOUR LARGE PIZZAS",
    "Fuelled by cheese and deadlines.",
    "pizza",
  ),
  meme(
    "No Internet Crisis",
    "THE WI-FI DROPS FOR TEN SECONDS",
    "FORGETS HOW TO WRITE A LOOP",
    "Offline and out of ideas.",
    "internet",
  ),
  meme(
    "The Legacy System",
    "NOBODY KNOWS HOW IT WORKS",
    "NOBODY DARES TO TOUCH IT",
    "Here be dragons, written in 1998.",
    "legacy",
  ),
  meme(
    "AI Prompt Engineering",
    "ASKS THE AI FOR ONE FUNCTION",
    "GETS A WHOLE FRAMEWORK",
    "Please, be concise.",
    "prompt",
  ),
  meme(
    "Smart Watch Judgment",
    "SITS DOWN FOR ONE HOUR",
    "THE WATCH SAYS TIME TO STAND",
    "Judged by my own wrist.",
    "smart-watch",
  ),
  meme(
    "Excel Database",
    "THE COMPANY DATABASE",
    "IS ONE SPREADSHEET CALLED FINAL_V7",
    "Rows all the way down.",
    "excel",
  ),
  meme(
    "Perfect Desk Aesthetic",
    "SPENDS A WEEK ON THE DESK SET-UP",
    "WRITES ZERO LINES OF CODE",
    "It looks productive, though.",
    "desk",
  ),
  meme(
    "The Imposter Syndrome",
    "SHIPS A FEATURE USED BY MILLIONS",
    "STILL FEELS LIKE A BEGINNER",
    "Everyone is figuring it out.",
    "imposter",
  ),
  meme(
    "The Friday Merge",
    "MERGES FORTY FILES ON FRIDAY",
    "SEES YOU ON MONDAY, PRODUCTION",
    "What could possibly go wrong?",
    "merge",
    ["lightning", "shake", "deepFried"],
  ),
];
