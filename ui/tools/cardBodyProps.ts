/** What every card body is drawn with. */
export interface CardBodyProps {
  readonly prompt: string;
  readonly language: string;
  /** The category a resolver choice hands to the maps card. */
  readonly targetCategory?: string | undefined;
}
