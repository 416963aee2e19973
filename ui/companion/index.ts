/**
 * Companions, the Chaos Mode page, badges and discoveries. Other features
 * earn badges with `awardBadge` and report discoveries with
 * `recordDiscovery`; the shell draws the overlay, the Chaos Mode page and
 * the settings pieces from `connected.tsx`.
 */
export { awardBadge, pageDiscoveries, recordDiscovery } from "./page.ts";
export {
  BadgeBountySettings,
  ChaosScreen,
  CompanionsOverlay,
  LogoTitleButton,
  ReleaseAllPetsButton,
  badgeSettingsSeams,
  companionPipelineSeams,
  pressNetworkNode,
  singleModeTurnedOn,
  usePetCount,
  useRevoltState,
} from "./connected.tsx";
