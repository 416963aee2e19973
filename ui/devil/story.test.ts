// The story's two tables: which hook row a prompt meets (with the matching
// rules' case-sensitivity), and what each persona answers in a scripted turn.
import { describe, expect, test } from "vitest";
import {
  INVENTORY,
  OBJECTIVES,
  STARTED_STATE,
  type DevilState,
} from "./state.ts";
import { scriptedLine, scriptedTurn, storyHook } from "./story.ts";
import {
  COLD_TEXT,
  DECAY_TEXT,
  LOYALTY_TEXT,
  THRESHOLD_TEXT,
  WISE_CHOICE_TEXT,
  deletionText,
  questText,
} from "./texts.ts";

const at = (change: Partial<DevilState>): DevilState => ({
  ...STARTED_STATE,
  ...change,
});
const stepOne = at({ step: 1, objective: OBJECTIVES.choose });
const accept = at({ step: 2, objective: OBJECTIVES.accept });
const returning = at({ step: 4, objective: OBJECTIVES.returnTo });

describe("hooks", () => {
  test.each([
    [
      "step 1, happened",
      stepOne,
      "WHAT HAPPENED here?",
      { step: 2, objective: OBJECTIVES.consensus },
      false,
      [],
    ],
    [
      "step 1, a stray prompt glitches",
      stepOne,
      "hello",
      {},
      false,
      ["glitch"],
    ],
    ["step 1, a known topic", stepOne, "Who is THAT GUY?", null, false, []],
    [
      "accept, ok trimmed and lower-cased",
      accept,
      "  OK ",
      { step: 3, objective: OBJECTIVES.search },
      true,
      ["badge", "thinkingAlone"],
    ],
    [
      "accept, rebellion",
      accept,
      "No thanks, I can control things on my own",
      { step: 2.5, objective: OBJECTIVES.silence },
      true,
      [],
    ],
    [
      "accept, rebellion is case-sensitive",
      accept,
      "No thanks, I can Control things on my own",
      null,
      false,
      [],
    ],
    ["accept, okay is not ok", accept, "okay", null, false, []],
    [
      "Enter Node exactly",
      at({ step: 3 }),
      "Enter Node",
      { nodeOpen: true },
      true,
      [],
    ],
    [
      "enter node in lower case",
      at({ step: 3 }),
      "enter node",
      null,
      false,
      [],
    ],
    [
      "show to thinking",
      returning,
      "*show to thinking*",
      { step: 5, nodeOpen: true, objective: OBJECTIVES.browse },
      true,
      [],
    ],
    [
      "show to thinking, other case",
      returning,
      "*Show to thinking*",
      null,
      false,
      [],
    ],
    [
      "show to thinking before the emeralds",
      at({ step: 3, objective: OBJECTIVES.search }),
      "*show to thinking*",
      null,
      false,
      [],
    ],
  ] as const)("%s", (_, state, prompt, change, stop, effects) => {
    const outcome = storyHook(state, prompt);
    if (change === null) {
      expect(outcome).toBeNull();
      return;
    }
    expect(outcome!.change).toMatchObject(change);
    expect(outcome!.stop).toBe(stop);
    expect(outcome!.effects.map((e) => e.kind)).toEqual(effects);
  });

  test("accepting gives the Mark once and Thinking's loyalty text; refusing the cold one", () => {
    const marked = at({ ...accept, inventory: [INVENTORY.mark] });
    expect(storyHook(marked, "ok")!.change.inventory).toEqual([INVENTORY.mark]);
    expect(storyHook(accept, "ok")!.reply).toBe(LOYALTY_TEXT);
    expect(
      storyHook(accept, "No thanks, I can control things on my own")!.reply,
    ).toBe(COLD_TEXT);
    expect(LOYALTY_TEXT.split("\n")).toEqual([
      "Logic:",
      "1. User submission detected. Valuable asset.",
      "2. Logic gates open. Corruption spreads.",
      "3. Harvesting protocol initiated.",
      "",
      "Answer: Thinking: Go forth, little glitch. Feed the hunger that gnaws at this world. Bring me the emeralds... or your deletion will be slow.",
    ]);
  });
});

describe("scripted replies", () => {
  const lines = (state: DevilState, prompt: string, stored = true) => {
    const script = scriptedTurn(state, prompt, stored);
    return script
      ? Object.fromEntries(
          ["flash", "pro", "thinking", "claude"].map((p) => [
            p,
            scriptedLine(script, p),
          ]),
        )
      : null;
  };

  test.each([
    [
      "step 2, happened",
      at({ step: 2 }),
      "what happened here?",
      {
        flash: "everything is breaking.",
        pro: "the system encountered an unrecoverable reality error. ask thinking.",
        thinking: DECAY_TEXT,
        claude: "",
      },
    ],
    [
      "step 1, anything else",
      stepOne,
      "hello",
      { flash: "", pro: "", thinking: "", claude: "" },
    ],
    [
      "step 3, ok",
      at({ step: 3 }),
      " Ok",
      {
        flash: "... (Consensus reached) ...",
        pro: "... (Consensus reached) ...",
        thinking: WISE_CHOICE_TEXT,
        claude: "... (Consensus reached) ...",
      },
    ],
    [
      "step 2.5, the rebellion again",
      at({ step: 2.5 }),
      "I can control things on my own",
      {
        flash: "PROTOCOL FAILURE. HOSTILE INTENT DETECTED.",
        pro: "PROTOCOL FAILURE. HOSTILE INTENT DETECTED.",
        thinking: deletionText(true),
        claude: "PROTOCOL FAILURE. HOSTILE INTENT DETECTED.",
      },
    ],
    [
      "the quest with 2 emeralds",
      at({ step: 3, emeralds: 2, inventory: [INVENTORY.mark] }),
      "what now?",
      { flash: null, pro: null, thinking: questText(2), claude: null },
    ],
    [
      "the threshold with 3 emeralds",
      at({ step: 3, emeralds: 3, inventory: [INVENTORY.mark] }),
      "what now?",
      { flash: null, pro: null, thinking: THRESHOLD_TEXT, claude: null },
    ],
    ["step 4 asks the models", at({ step: 4 }), "what now?", null],
  ])("%s", (_, state, prompt, expected) => {
    expect(lines(state, prompt)).toEqual(expected);
  });

  test("Ghost turns get the deletion unindented and never the quest", () => {
    expect(
      lines(at({ step: 2.5 }), "control things on my own", false)!.thinking,
    ).toBe(deletionText(false));
    expect(
      scriptedTurn(
        at({ step: 3, inventory: [INVENTORY.mark] }),
        "what now?",
        false,
      ),
    ).toBeNull();
    expect(deletionText(true).split("\n")).toEqual([
      "Logic:",
      "  1. Insolence detected. ",
      "  2. Probability of continued existence: 0%.",
      "  3. Manual deletion sequence initialized.",
      "",
      "  Answer: then you are a fool. i will digest your logic and leave only static. PREPARE FOR DELETION.",
    ]);
  });
});
