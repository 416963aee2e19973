import type { AccountStore } from "../../account/accountState.ts";
import { Discoveries } from "../badges/discoveries.ts";
import type { CompanionSession } from "../companionSession.ts";
import { MalwarePrank } from "../prank/malwarePrank.ts";
import { CompanionLayer } from "../view/CompanionLayer.tsx";

/** The companion layer (English unless told) with fresh discoveries and prank. */
export function TestCompanionLayer(props: {
  session: CompanionSession;
  account: AccountStore;
  scaryMode: boolean;
  language?: string;
}) {
  return (
    <CompanionLayer
      language={props.language ?? "en"}
      session={props.session}
      account={props.account}
      discoveries={new Discoveries()}
      prank={new MalwarePrank()}
      scaryMode={props.scaryMode}
      onGoToSanctuary={() => {}}
    />
  );
}
