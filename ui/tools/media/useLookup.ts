/**
 * A card's look-up for its prompt: the remembered answer at once when there
 * is one, else undefined (the card's loader) until the look-up answers. An
 * answer that arrives after the card went away or moved to another key is
 * dropped.
 */
import { useEffect, useState } from "react";
import type { Attempt, LookupMemo } from "./lookupMemo.ts";

export function useLookup<T>(
  memo: LookupMemo<T>,
  key: string,
  run: (attempt: Attempt) => Promise<T>,
): T | undefined {
  const [shown, setShown] = useState<{ key: string; value: T } | undefined>(
    () => {
      const known = memo.known(key);
      return known === undefined ? undefined : { key, value: known };
    },
  );

  useEffect(() => {
    if (shown?.key === key) return;
    let live = true;
    const known = memo.known(key);
    if (known !== undefined) {
      setShown({ key, value: known });
      return;
    }
    setShown(undefined);
    void memo.resolve(key, run).then((value) => {
      if (live) setShown({ key, value });
    });
    return () => {
      live = false;
    };
    // The look-up is the key's: `run` is rebuilt on every draw.
  }, [memo, key]); // eslint-disable-line react-hooks/exhaustive-deps

  return shown?.key === key ? shown.value : undefined;
}
