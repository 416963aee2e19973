/** Prompts that ask about places: answered with a permission notice while map data is off. */

export const MAP_KEYWORDS = [
  "google map",
  "navigation",
  "street view",
  "map data",
  "route to",
  "locate",
  "where is",
  "near me",
  "nearest",
  "find a",
  "nearby",
  "address of",
  "directions to",
  "park",
  "restaurant",
  "hospital",
  "museum",
  "pharmacy",
  "hotel",
  "airport",
  "mall",
  "gym",
  "bank",
  "atm",
  "café",
  "cafe",
  "show me on map",
  "show me a",
  "distance to",
  "how far is",
  "how do i get to",
  "coordinates for",
  "location of",
  "gas station",
  "parking",
  "cinema",
  "school",
  "university",
  "grocery",
  "supermarket",
  "bakery",
  "store",
  "shop",
  "stadium",
  "library",
  "church",
  "mosque",
  "temple",
] as const;

export function isLocationPrompt(
  prompt: string,
  isMovieRequest: (prompt: string) => boolean,
): boolean {
  const lower = prompt.toLowerCase();
  return (
    MAP_KEYWORDS.some((keyword) => lower.includes(keyword)) &&
    !isMovieRequest(prompt)
  );
}
