/**
 * The companion feature wired to the window's own sessions: what the shell
 * puts on screen and passes to the workspace and the settings panel.
 */
import { useMemo, useSyncExternalStore, type ReactNode } from "react";
import { pageAccount, type AccountStore } from "../account/index.ts";
import { badgeAccount } from "./badges/badgeAccount.ts";
import { BadgeBountyTab } from "./badges/view/BadgeBountyTab.tsx";
import { LogoTitle } from "./badges/view/LogoTitle.tsx";
import {
  awardBadge,
  pageBadges,
  pageCompanions,
  pagePrank,
  recordDiscovery,
} from "./page.ts";
import { ChaosPage, type ChaosActions } from "./view/ChaosPage.tsx";
import { CompanionLayer } from "./view/CompanionLayer.tsx";
import { useRevolt, type RevoltState } from "./view/hooks.ts";
import { ReleaseAllPets } from "./view/ReleaseAllPets.tsx";

/** The workspace operations the companions use. */
export interface CompanionWorkspaceActions extends ChaosActions {
  /** The chaos tab with no conversation (and no sidebar on "Go to Sanctuary"). */
  goToChaos(): void;
  /** The chat view (the malware prank's first step). */
  showChat(): void;
}

/** The revolt flags of `store`'s account; none without an account. */
export function useRevoltState(store: AccountStore | undefined): RevoltState {
  return useRevolt(store);
}

const noChanges = () => () => {};

/** How many companions the signed-in account has; 0 while `active` is false. */
export function usePetCount(active: boolean): number {
  const pets = active ? pageCompanions().pets : null;
  return useSyncExternalStore(pets ? pets.subscribe : noChanges, () =>
    pets ? pets.get().pets.length : 0,
  );
}

export function CompanionsOverlay(props: {
  language: string;
  scaryMode?: boolean;
  actions: CompanionWorkspaceActions;
}) {
  return (
    <CompanionLayer
      language={props.language}
      session={pageCompanions()}
      account={pageAccount().store}
      discoveries={pageBadges().discoveries}
      prank={pagePrank()}
      scaryMode={props.scaryMode ?? false}
      onGoToSanctuary={() => props.actions.goToChaos()}
    />
  );
}

export function ChaosScreen(props: {
  language: string;
  actions: CompanionWorkspaceActions;
  nightmareEye?: ReactNode;
  gauntlet?: ReactNode;
  children?: ReactNode;
}) {
  const revolt = useRevoltState(pageAccount().store);
  const { actions } = props;
  return (
    <ChaosPage
      language={props.language}
      session={pageCompanions()}
      discoveries={pageBadges().discoveries}
      revolt={revolt.active}
      actions={actions}
      onInstallMalware={() =>
        pagePrank().start({
          showChat: () => actions.showChat(),
          startChat: (prompt) => void actions.createNewChat(prompt),
        })
      }
      nightmareEye={props.nightmareEye}
      gauntlet={props.gauntlet}
    >
      {props.children}
    </ChaosPage>
  );
}

export function ReleaseAllPetsButton(props: { language: string }) {
  return (
    <ReleaseAllPets session={pageCompanions()} language={props.language} />
  );
}

export function BadgeBountySettings(props: { language: string }) {
  const account = useMemo(() => badgeAccount(pageAccount().store), []);
  return (
    <BadgeBountyTab
      language={props.language}
      account={account}
      session={pageBadges()}
    />
  );
}

export function LogoTitleButton(props: { title: string }) {
  return <LogoTitle session={pageBadges()} title={props.title} />;
}

/** The send pipeline's companion seams: the apology and the revolt's lock. */
export const companionPipelineSeams = {
  apology: () => pageCompanions().apologise(),
  revoltActive: () => pageAccount().store.get().fields.isRevoltActive,
};

/** The settings seams: discoveries and the release line at the panel's foot. */
export const badgeSettingsSeams = {
  onDiscovery: recordDiscovery,
  onReleaseClick: () => awardBadge("beta_tester"),
};

/** A press on the "Network Node" tile of the System Status panel. */
export const pressNetworkNode = () => pageBadges().pressNetworkNode();

/** Single-persona mode was switched on by the person. */
export const singleModeTurnedOn = () => awardBadge("single_bot");
