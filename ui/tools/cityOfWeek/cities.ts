/** The twelve cities of the week, in the order the week number walks them. */

export interface WeeklyCity {
  readonly city: string;
  readonly country: string;
  readonly flag: string;
  readonly timeZone: string;
  readonly lat: number;
  readonly lon: number;
  readonly fact: string;
}

export const WEEKLY_CITIES: readonly WeeklyCity[] = [
  {
    city: "Paris",
    country: "France",
    flag: "🇫🇷",
    timeZone: "Europe/Paris",
    lat: 48.8566,
    lon: 2.3522,
    fact: "The Eiffel Tower grows about 15 cm taller in summer, as its iron expands in the heat.",
  },
  {
    city: "Tokyo",
    country: "Japan",
    flag: "🇯🇵",
    timeZone: "Asia/Tokyo",
    lat: 35.6762,
    lon: 139.6503,
    fact: "Shinjuku Station is the busiest railway station in the world, with millions of passengers a day.",
  },
  {
    city: "Sydney",
    country: "Australia",
    flag: "🇦🇺",
    timeZone: "Australia/Sydney",
    lat: -33.8688,
    lon: 151.2093,
    fact: "The Sydney Opera House roof is covered by more than a million self-cleaning tiles.",
  },
  {
    city: "Rome",
    country: "Italy",
    flag: "🇮🇹",
    timeZone: "Europe/Rome",
    lat: 41.9028,
    lon: 12.4964,
    fact: "Coins thrown into the Trevi Fountain, thousands of euros a day, are given to charity.",
  },
  {
    city: "Cairo",
    country: "Egypt",
    flag: "🇪🇬",
    timeZone: "Africa/Cairo",
    lat: 30.0444,
    lon: 31.2357,
    fact: "Cairo's nickname is the City of a Thousand Minarets.",
  },
  {
    city: "Reykjavik",
    country: "Iceland",
    flag: "🇮🇸",
    timeZone: "Atlantic/Reykjavik",
    lat: 64.1466,
    lon: -21.9426,
    fact: "Most of Reykjavik's homes are heated by geothermal water from deep underground.",
  },
  {
    city: "Rio de Janeiro",
    country: "Brazil",
    flag: "🇧🇷",
    timeZone: "America/Sao_Paulo",
    lat: -22.9068,
    lon: -43.1729,
    fact: "Rio's name means River of January, though no river meets the bay it was named for.",
  },
  {
    city: "Cape Town",
    country: "South Africa",
    flag: "🇿🇦",
    timeZone: "Africa/Johannesburg",
    lat: -33.9249,
    lon: 18.4241,
    fact: "Table Mountain is older than the Himalayas by hundreds of millions of years.",
  },
  {
    city: "Vancouver",
    country: "Canada",
    flag: "🇨🇦",
    timeZone: "America/Vancouver",
    lat: 49.2827,
    lon: -123.1207,
    fact: "Stanley Park is larger than New York's Central Park.",
  },
  {
    city: "Singapore",
    country: "Singapore",
    flag: "🇸🇬",
    timeZone: "Asia/Singapore",
    lat: 1.3521,
    lon: 103.8198,
    fact: "Singapore is one of only three surviving city-states in the world.",
  },
  {
    city: "Kyoto",
    country: "Japan",
    flag: "🇯🇵",
    timeZone: "Asia/Tokyo",
    lat: 35.0116,
    lon: 135.7681,
    fact: "Kyoto was Japan's capital for more than a thousand years and keeps some 1,600 temples.",
  },
  {
    city: "Barcelona",
    country: "Spain",
    flag: "🇪🇸",
    timeZone: "Europe/Madrid",
    lat: 41.3851,
    lon: 2.1734,
    fact: "The Sagrada Família has been under construction since 1882.",
  },
];

export const WEEK_MS = 604_800_000;

export const weekNumber = (nowMs: number) => Math.floor(nowMs / WEEK_MS);

export const cityOfWeek = (nowMs: number): WeeklyCity =>
  WEEKLY_CITIES[weekNumber(nowMs) % WEEKLY_CITIES.length]!;
