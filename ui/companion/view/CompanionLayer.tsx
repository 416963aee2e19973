import "./companion.css";
import { useCallback, useEffect } from "react";
import type { AccountStore } from "../../account/index.ts";
import { translate } from "../../foundation/i18n/translate.ts";
import { DiscoveryDialog } from "../badges/view/DiscoveryDialog.tsx";
import type { Discoveries } from "../badges/discoveries.ts";
import type { CompanionSession } from "../companionSession.ts";
import { MalwareLayer } from "../prank/MalwareLayer.tsx";
import type { MalwarePrank } from "../prank/malwarePrank.ts";
import { CompanionSprite } from "./CompanionSprite.tsx";
import { useCompanions, useRevolt } from "./hooks.ts";
import { RevoltAlert } from "./RevoltAlert.tsx";

export interface CompanionLayerProps {
  readonly language: string;
  readonly session: CompanionSession;
  readonly account: AccountStore;
  readonly discoveries: Discoveries;
  readonly prank: MalwarePrank;
  /** Devil mode is on. */
  readonly scaryMode: boolean;
  /** "Go to Sanctuary": no conversation, no sidebar, the Chaos Mode page. */
  readonly onGoToSanctuary: () => void;
}

/**
 * Everything the companions draw over the window: the creatures, the
 * revolt's alert, discovery announcements and the malware prank.
 */
export function CompanionLayer(props: CompanionLayerProps) {
  const { session } = props;
  const companions = useCompanions(session);
  const revolt = useRevolt(props.account);
  useEffect(
    () => session.setScaryMode(props.scaryMode),
    [session, props.scaryMode],
  );
  const leave = useCallback((id: string) => session.leave(id), [session]);
  return (
    <>
      <div
        className="gc-layer"
        aria-label={translate("companion_layer", props.language)}
        role="region"
      >
        {companions.map((companion) => (
          <CompanionSprite
            key={companion.id}
            companion={companion}
            revolt={revolt.active}
            language={props.language}
            onLeave={leave}
          />
        ))}
      </div>
      {revolt.alert ? (
        <RevoltAlert
          language={props.language}
          onHide={() => session.hideRevoltAlert()}
          onGoToSanctuary={() => {
            props.onGoToSanctuary();
            session.hideRevoltAlert();
          }}
        />
      ) : null}
      <DiscoveryDialog
        discoveries={props.discoveries}
        language={props.language}
      />
      <MalwareLayer prank={props.prank} language={props.language} />
    </>
  );
}
