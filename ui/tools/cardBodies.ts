/**
 * The card bodies this build carries, by card type, each loaded when a card
 * of its type is first drawn. A card type is offered to prompts only once
 * its body is here: add a line to plug a new card in.
 */
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import type { CardBodyProps } from "./cardBodyProps.ts";
import type { TextKey } from "../foundation/i18n/translate.ts";
import type { CardType } from "./catalogue/types.ts";

export type { CardBodyProps };

export type CardBody = LazyExoticComponent<ComponentType<CardBodyProps>>;

export const CARD_BODIES: Readonly<Partial<Record<CardType, CardBody>>> = {
  Calculator: lazy(() => import("./calculator/CalculatorCard.tsx")),
  Time: lazy(() => import("./worldClock/WorldClockCard.tsx")),
  Weather: lazy(() => import("./weather/WeatherCard.tsx")),
  Maps: lazy(() => import("./maps/MapsCard.tsx")),
  Music: lazy(() => import("./music/MusicCard.tsx")),
  Movies: lazy(() => import("./movies/MovieCard.tsx")),
  News: lazy(() => import("./news/NewsCard.tsx")),
  Sports: lazy(() => import("./sports/SportsCard.tsx")),
};

/**
 * What a card says while its body's chunk loads: the card's own loading
 * text (a table key), so the person sees it at once, not after the chunk arrives.
 */
export const CARD_LOADING: Readonly<Partial<Record<CardType, TextKey>>> = {
  Weather: "tool_loading_weather",
  Music: "tool_loading_music",
  Movies: "tool_loading_movies",
  Sports: "tool_loading_sports",
};
