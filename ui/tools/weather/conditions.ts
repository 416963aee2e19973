/** WMO weather codes as the weather card and the City of the Week panel name them. */

export interface Condition {
  readonly label: string;
  readonly phrase: string;
  readonly icon: string;
}

const SUNNY: Condition = {
  label: "Sunny Day",
  phrase: "Terrific clear blue skies. Perfect outdoor weather.",
  icon: "☀️",
};
const OVERCAST: Condition = {
  label: "Overcast",
  phrase: "Cloudy overcast skies. Pleasant, soft illumination.",
  icon: "☁️",
};

const inRange = (code: number, from: number, to: number) =>
  code >= from && code <= to;

const CONDITIONS: ReadonlyArray<
  readonly [(code: number) => boolean, Condition]
> = [
  [(c) => c === 0, SUNNY],
  [
    (c) => inRange(c, 1, 3),
    {
      label: "Partly Cloudy",
      phrase: "Expect patchy clouds clearing by twilight.",
      icon: "⛅",
    },
  ],
  [
    (c) => c === 45 || c === 48,
    {
      label: "Foggy",
      phrase: "Mist or fog restricting visibility. Drive safely.",
      icon: "🌫️",
    },
  ],
  [
    (c) => inRange(c, 51, 57),
    {
      label: "Drizzle",
      phrase: "Light, steady drizzle falling. A bit damp.",
      icon: "🌦️",
    },
  ],
  [
    (c) => inRange(c, 61, 67) || inRange(c, 80, 82),
    {
      label: "Rainy Day",
      phrase: "High chance of downpour. Keep an umbrella nearby.",
      icon: "🌧️",
    },
  ],
  [
    (c) => inRange(c, 71, 77) || inRange(c, 85, 86),
    {
      label: "Snowy Day",
      phrase: "Slight snowfall and crisp winter air.",
      icon: "❄️",
    },
  ],
  [
    (c) => inRange(c, 95, 99),
    {
      label: "Thunderstorm",
      phrase: "Active thunderstorm alerts in your region.",
      icon: "⛈️",
    },
  ],
];

export function weatherCondition(code: number): Condition {
  return CONDITIONS.find(([matches]) => matches(code))?.[1] ?? OVERCAST;
}

/** The shorter names of the City of the Week panel. */
export function cityWeatherLabel(code: number): string {
  if (code === 0) return "Sunny";
  if (inRange(code, 1, 3)) return "Partly Cloudy";
  if (code === 45 || code === 48) return "Foggy";
  if (inRange(code, 51, 57)) return "Drizzle";
  if (inRange(code, 61, 67) || inRange(code, 80, 82)) return "Rainy";
  if (inRange(code, 71, 77) || inRange(code, 85, 86)) return "Snowy";
  if (inRange(code, 95, 99)) return "Thunderstorm";
  return "Overcast";
}
