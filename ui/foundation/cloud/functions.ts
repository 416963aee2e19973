/** The service's two callables, called with the signed-in user's identity. */
import { CloudError, isUnreachable } from "./errors.ts";
import type { Transport } from "./transport.ts";
import type { CloudFunctions, PlayGamesExchange } from "./types.ts";

export function createFunctions(
  transport: Transport,
  token: () => Promise<string | null>,
): CloudFunctions {
  const call = async <T>(name: string, data: object): Promise<T> => {
    try {
      const answer = await transport.post<{ result: T }>(
        `/v1/functions/${name}`,
        { data },
        { token: await token() },
      );
      return answer.result;
    } catch (error) {
      if (isUnreachable(error)) {
        throw new CloudError(
          "functions/unavailable",
          "The service is unavailable: the client is offline.",
        );
      }
      throw error;
    }
  };
  return {
    exchangePlayGamesCode: (data) =>
      call<PlayGamesExchange>("exchangePlayGamesCode", data),
    ensurePublicProfile: () =>
      call<{ slug: string }>("ensurePublicProfile", {}),
  };
}
