/**
 * A companion as stored in `users/{uid}/pets/{petId}`, read defensively
 * (absent love is 0, absent napping is false, a position only when both
 * coordinates are numbers), and the names given at adoption.
 */
import type { DocumentSnapshot } from "../foundation/cloud/index.ts";
import type { Species } from "./species.ts";

export const MAX_COMPANIONS = 15;
export const MAX_NAME_CODE_POINTS = 20;

export interface PetRecord {
  readonly id: string;
  readonly name: string;
  readonly type: string;
  /** Position in percent of the window, once dragged. */
  readonly x?: number;
  readonly y?: number;
  readonly loveLevel: number;
  readonly isNapping: boolean;
}

const finite = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

export function petFromSnapshot(snapshot: DocumentSnapshot): PetRecord {
  const data = snapshot.data() ?? {};
  const love = data["loveLevel"];
  const x = data["x"];
  const y = data["y"];
  return {
    id: snapshot.id,
    name: typeof data["name"] === "string" ? data["name"] : "",
    type: typeof data["type"] === "string" ? data["type"] : "bug",
    ...(finite(x) && finite(y) ? { x, y } : {}),
    loveLevel: finite(love) && love > 0 ? Math.floor(love) : 0,
    isNapping: data["isNapping"] === true,
  };
}

/** Cut to `max` code points, so an emoji is never split in half. */
export function cutCodePoints(text: string, max: number): string {
  const points = Array.from(text);
  return points.length <= max ? text : points.slice(0, max).join("");
}

/** "royal turtle" → "Royal turtle". */
export const capitalised = (key: string): string =>
  key.charAt(0).toUpperCase() + key.slice(1);

/** The typed name trimmed, else the species' own; at most 20 code points. */
export function adoptionName(typed: string, species: Species): string {
  const name = typed.trim() || capitalised(species.key);
  return cutCodePoints(name, MAX_NAME_CODE_POINTS);
}

/** A random adoption without a typed name is a "Surprise {Species}". */
export function randomAdoptionName(typed: string, species: Species): string {
  const name = typed.trim() || `Surprise ${capitalised(species.key)}`;
  return cutCodePoints(name, MAX_NAME_CODE_POINTS);
}
