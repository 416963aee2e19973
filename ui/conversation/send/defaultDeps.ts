/**
 * The pipeline's dependencies in the running application: the shared cloud
 * client, the API service through the signed-in identity, the notices.
 */
import { reportFirestoreError } from "../../account/cloudReachability.ts";
import { authorizedApiFetch } from "../../foundation/platform/runtime.ts";
import { cloud } from "../../foundation/cloud/index.ts";
import { systemLog } from "../../foundation/diagnostics/systemLog.ts";
import { notices } from "../../foundation/notices/notices.ts";
import { generatePersonaResponse } from "../routing/generatePersonaResponse.ts";
import type { ConversationStore } from "../store/storeApi.ts";
import {
  storeAccount,
  type PipelineDeps,
  type PipelineSeams,
  type WorkspaceAccess,
} from "./pipelineDeps.ts";

export function defaultPipelineDeps(
  store: ConversationStore,
  workspace: WorkspaceAccess,
  seams: Partial<PipelineSeams> = {},
): PipelineDeps {
  const client = cloud();
  const apiFetch = (path: string, init: RequestInit) =>
    authorizedApiFetch(client, path, init);
  return {
    store,
    db: client.db,
    account: () => storeAccount(store),
    route: (
      persona,
      prompt,
      history,
      settings,
      search,
      place,
      email,
      media,
      stream,
    ) =>
      generatePersonaResponse(
        persona,
        prompt,
        history,
        settings,
        search,
        place,
        email,
        media,
        { apiFetch, ...(stream ? { stream } : {}) },
      ),
    workspace,
    seams,
    notify: (notice) => void notices.show(notice),
    systemLog: (level, text, sensitive) =>
      systemLog().add(text, level, sensitive),
    reportFirestoreError: (error, operation, path) =>
      reportFirestoreError(
        error,
        operation as never,
        path,
        client.currentUser(),
      ),
  };
}
