/** The help tab as the settings panel loads it: the help centre over this build's cards. */
import { INSTALLED_CATALOGUE } from "../toolCards.tsx";
import { HelpCentre, type HelpCentreProps } from "./HelpCentre.tsx";

export default function HelpTab(props: Omit<HelpCentreProps, "catalogue">) {
  return <HelpCentre {...props} catalogue={INSTALLED_CATALOGUE} />;
}
