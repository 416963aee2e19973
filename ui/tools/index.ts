/** The tool cards feature: what the shell wires into the workspace and the settings panel. */
export { HelpCentre } from "./help/HelpCentre.tsx";
export {
  createToolCards,
  INSTALLED_CATALOGUE,
  useToolCards,
} from "./toolCards.tsx";
export { CityOfTheWeek } from "./cityOfWeek/CityOfTheWeek.tsx";
