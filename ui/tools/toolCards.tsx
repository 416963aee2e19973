/**
 * The tool cards as the conversation sees them: the pipeline's detector and
 * the view's card seam. Detection runs for every turn on every render, so
 * its answers and the panels drawn from them are kept per prompt; the trace
 * line is written only when a turn's answer changes.
 */
import {
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactElement,
} from "react";
import type { PipelineSeams } from "../conversation/send/pipelineDeps.ts";
import {
  SMART_CARD_CONTENT,
  type CardActions,
  type CardSeam,
  type CardTurn,
} from "../conversation/view/seams.ts";
import { CARD_BODIES } from "./cardBodies.ts";
import { candidatesFor, detectSmartCard } from "./catalogue/detection.ts";
import { createCatalogue } from "./catalogue/entries.ts";
import type { Candidate, Catalogue, PanelType } from "./catalogue/types.ts";
import { CardPanel } from "./panel/CardPanel.tsx";
import { weatherPlace } from "./weather/placeRule.ts";
import { createOpenedToArmy, type OpenedToArmy } from "./panel/openedToArmy.ts";

/** The cards this build can draw, in catalogue order. */
export const INSTALLED_CATALOGUE: Catalogue = createCatalogue({
  weatherPlace,
}).filter((entry) => entry.cardType in CARD_BODIES);

// Prompts remembered at most; a conversation holds far fewer distinct ones.
const CACHE_LIMIT = 500;

interface Detection {
  readonly type: PanelType | null;
  readonly candidates: readonly Candidate[];
}

export interface ToolCardsOptions {
  readonly catalogue?: Catalogue;
  readonly opened?: OpenedToArmy;
  readonly log?: (line: string) => void;
}

export interface ToolCards {
  readonly pipeline: Pick<PipelineSeams, "detectSmartCard">;
  readonly view: CardSeam;
  readonly opened: OpenedToArmy;
  setLanguage(language: string): void;
}

const onlyCardMarkers = (turn: CardTurn) =>
  turn.messages.length > 0 &&
  turn.messages.every((m) => m.content === SMART_CARD_CONTENT);

function remember<V>(cache: Map<string, V>, key: string, make: () => V): V {
  let value = cache.get(key);
  if (value === undefined) {
    if (cache.size >= CACHE_LIMIT) cache.clear();
    value = make();
    cache.set(key, value);
  }
  return value;
}

export function createToolCards(options: ToolCardsOptions = {}): ToolCards {
  const catalogue = options.catalogue ?? INSTALLED_CATALOGUE;
  const opened = options.opened ?? createOpenedToArmy();
  const log = options.log ?? ((line: string) => console.log(line));
  const detections = new Map<string, Detection>();
  const panels = new Map<string, ReactElement>();
  const shownByTurn = new Map<number, PanelType | null>();
  let language = "en";
  let actions: CardActions = { askArmy: () => undefined, busy: false };

  const detect = (prompt: string): Detection =>
    remember(detections, prompt, () => ({
      type: detectSmartCard(prompt, catalogue),
      candidates: candidatesFor(prompt, catalogue),
    }));

  const view: CardSeam = {
    cardFor(turn, current) {
      actions = current;
      const { type, candidates } = detect(turn.prompt);
      if (
        !shownByTurn.has(turn.index) ||
        shownByTurn.get(turn.index) !== type
      ) {
        const step = `Smart Card Detection in render (group ${turn.index})`;
        log(`RENDER STEP 2 START - ${step}`);
        log(`RENDER STEP 2 END - ${step}`);
        shownByTurn.set(turn.index, type);
      }
      if (type === null) return null;
      const key = `${language}\u0000${current.busy}\u0000${turn.prompt}`;
      return remember(panels, key, () => (
        <CardPanel
          key={`${type}\u0000${turn.prompt}`}
          prompt={turn.prompt}
          detected={type}
          candidates={candidates}
          language={language}
          busy={current.busy}
          onAskArmy={() => {
            opened.add(turn.prompt);
            actions.askArmy(turn.prompt);
          }}
        />
      ));
    },
    // A turn of card markers alone has no replies to show: it keeps its card
    // even when the same prompt was opened to the personas elsewhere.
    openedToArmy: (turn) => opened.has(turn.prompt) && !onlyCardMarkers(turn),
    reopenCard: (prompt) => opened.remove(prompt),
    openToPersonas: (prompt) => opened.add(prompt),
  };

  return {
    pipeline: {
      detectSmartCard: (prompt) => {
        const { type } = detect(prompt);
        return type === null ? null : { type };
      },
    },
    view,
    opened,
    setLanguage(next) {
      if (next === language) return;
      language = next;
      panels.clear();
    },
  };
}

/**
 * The window's tool cards for the shell to pass to the workspace. The view
 * seam is a new object whenever the opened-to-army set changes, so the
 * conversation redraws its turns.
 */
export function useToolCards(
  language: string,
  options?: ToolCardsOptions,
): {
  pipeline: ToolCards["pipeline"];
  view: CardSeam;
} {
  const [cards] = useState(() => createToolCards(options));
  cards.setLanguage(language);
  const version = useSyncExternalStore(
    cards.opened.subscribe,
    cards.opened.version,
  );
  const view = useMemo(() => ({ ...cards.view }), [cards, version, language]);
  return { pipeline: cards.pipeline, view };
}
