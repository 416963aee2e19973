/**
 * The pipeline's dependencies behind the connection: the personas' requests
 * wait while the service is unreachable, and the turns sent meanwhile are
 * kept on the device until they go out.
 */
import type { SafeStorage } from "../../../foundation/storage/safeStorage.ts";
import type { ConnectionGate } from "../connectionGate.ts";
import type { PipelineDeps } from "../pipelineDeps.ts";
import { createHeldSends } from "./heldSends.ts";

export function behindConnection(
  deps: PipelineDeps,
  gate: ConnectionGate,
  storage: SafeStorage,
): PipelineDeps {
  const route = deps.route;
  return {
    ...deps,
    held: createHeldSends(gate, storage),
    route: async (...question) => {
      await gate.whenOnline();
      return route(...question);
    },
  };
}
