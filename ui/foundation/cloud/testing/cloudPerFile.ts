import { afterAll, beforeAll } from "vitest";
import { startCloud, type RunningCloud } from "./startCloud.mjs";

/**
 * One real cloud service for the test file: `service` once started, and what
 * the tests hand to `keep` closed after the last test, before the service
 * and its data go.
 */
export type CloudForFile = ReturnType<typeof cloudPerFile>;

export function cloudPerFile() {
  const opened: { close(): Promise<unknown> }[] = [];
  const file = {
    service: undefined as unknown as RunningCloud,
    keep<T extends { close(): Promise<unknown> }>(thing: T): T {
      opened.push(thing);
      return thing;
    },
  };
  beforeAll(async () => {
    file.service = await startCloud();
  });
  afterAll(async () => {
    await Promise.all(opened.splice(0).map((thing) => thing.close()));
    await file.service?.dispose();
  });
  return file;
}
