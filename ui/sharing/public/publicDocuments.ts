/**
 * Reading the two public documents, signed in or not, and turning what was
 * stored into what the screens draw (nothing in them is trusted).
 */
import { cloud } from "../../foundation/cloud/index.ts";
import {
  isTextKey,
  normaliseLanguage,
  translate,
} from "../../foundation/i18n/translate.ts";
import { personaOf } from "../../conversation/personas/personaTable.ts";
import { DEFAULT_SHARE_TITLE } from "../shareRecord.ts";

export type ReadDocument = (
  path: string,
) => Promise<Readonly<Record<string, unknown>> | null>;

export const readPublicDocument: ReadDocument = async (path) => {
  const snapshot = await cloud().db.getDoc(path);
  return snapshot.exists() ? (snapshot.data() ?? null) : null;
};

export interface SharedCard {
  readonly label: string;
  readonly content: string;
}

export interface SharedBox {
  readonly title: string;
  readonly cards: readonly SharedCard[];
}

const text = (value: unknown): string =>
  typeof value === "string" ? value : "";

export function cardLabel(role: unknown, persona: unknown): string {
  if (role === "user") return "You";
  const known = personaOf(persona);
  if (known) return known.name;
  if (typeof persona === "string" && persona !== "") return persona;
  return "AI";
}

export function sharedBox(data: Readonly<Record<string, unknown>>): SharedBox {
  const messages = Array.isArray(data["messages"]) ? data["messages"] : [];
  return {
    title: text(data["title"]) || DEFAULT_SHARE_TITLE,
    cards: messages
      .filter((m): m is Record<string, unknown> => !!m && typeof m === "object")
      .map((m) => ({
        label: cardLabel(m["role"], m["persona"]),
        content: text(m["content"]),
      })),
  };
}

export interface PublicProfile {
  readonly displayName: string;
  readonly photoURL: string | null;
  readonly swarmIndex: number | null;
  readonly badges: readonly string[];
}

export function publicProfile(
  data: Readonly<Record<string, unknown>>,
): PublicProfile {
  const photo = text(data["photoURL"]);
  const index = data["swarmIndex"];
  const badges = Array.isArray(data["badges"]) ? data["badges"] : [];
  return {
    displayName: text(data["displayName"]),
    // Only web addresses become an image source.
    photoURL: /^https?:\/\//i.test(photo) ? photo : null,
    swarmIndex:
      typeof index === "number" && Number.isFinite(index) ? index : null,
    badges: badges.filter((b): b is string => typeof b === "string"),
  };
}

/**
 * A badge as the profile lists it: "weekly_hero" → "weekly hero" in English;
 * in another language the badge's name from the text tables ("今週のヒーロー"),
 * the English form for an id the tables do not know.
 */
export function badgeLabel(id: string, language = "en"): string {
  const key = `badge_${id}_name`;
  return normaliseLanguage(language) !== "en" && isTextKey(key)
    ? translate(key, language)
    : id.replaceAll("_", " ");
}

/** The avatar letter: the name's first letter in capitals, else the product's. */
export const initialOf = (name: string): string =>
  (name.trim()[0] ?? "G").toUpperCase();
