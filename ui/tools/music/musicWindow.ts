/** The music card's look-ups as this window runs them: once per prompt. */
import { createLookupMemo } from "../media/lookupMemo.ts";
import { itunesFetch } from "../media/itunes.ts";
import { lookUpMusic, type MusicResult } from "./musicLookup.ts";

export const musicMemo = createLookupMemo<MusicResult>();

export const lookUpMusicHere = (prompt: string) =>
  musicMemo.resolve(prompt, (attempt) =>
    lookUpMusic(prompt, { itunes: itunesFetch, attempt }),
  );
