/**
 * The registry's lists: franchises, two directors and ten actors (with the
 * short names people call them by), genres and the popular picks. A film
 * that the registry holds is listed from its own record.
 */
import { FILMS } from "./filmRegistry.ts";
import type { ListFilm } from "./movieRecord.ts";
import type {
  FilmKey,
  FranchiseKey,
  GenreKey,
  PersonKey,
} from "./movieKeys.ts";

const curated = (key: FilmKey): ListFilm => {
  const f = FILMS[key];
  return {
    title: f.title!,
    year: f.year!,
    genre: f.genre!,
    rating: f.rating!,
    poster: "",
    plot: f.plot!,
  };
};

const listed = (
  title: string,
  year: number,
  genre: readonly string[],
  rating: number,
  plot: string,
): ListFilm => ({
  title,
  year,
  genre,
  rating: `${rating.toFixed(1)}/10`,
  poster: "",
  plot,
});

// Films on more than one list.
const SAVING_PRIVATE_RYAN = listed(
  "Saving Private Ryan",
  1998,
  ["Drama", "War"],
  8.6,
  "After the Normandy landings, a squad of soldiers goes behind enemy lines to bring home a paratrooper whose brothers were killed.",
);
const JOHN_WICK = listed(
  "John Wick",
  2014,
  ["Action", "Crime", "Thriller"],
  7.4,
  "A retired hitman comes back for the gangsters who stole his car and killed the puppy his late wife gave him.",
);
const NO_WAY_HOME = listed(
  "Spider-Man: No Way Home",
  2021,
  ["Action", "Adventure", "Fantasy"],
  8.2,
  "With his identity revealed, Peter Parker asks Doctor Strange for help, and a spell gone wrong opens the multiverse.",
);

export interface Franchise {
  readonly name: string;
  readonly bio: string;
  readonly films: readonly ListFilm[];
}

export const FRANCHISES: Readonly<Record<FranchiseKey, Franchise>> = {
  marvel: {
    name: "Marvel Cinematic Universe",
    bio: "Marvel Studios' shared universe of superhero films, begun with Iron Man in 2008 and the highest-grossing film franchise of all time.",
    films: [
      curated("iron man"),
      listed(
        "The Avengers",
        2012,
        ["Action", "Sci-Fi"],
        8.0,
        "Nick Fury gathers Earth's mightiest heroes to stop Loki and an alien army from taking New York.",
      ),
      curated("black panther"),
      curated("avengers endgame"),
      NO_WAY_HOME,
    ],
  },
  dc: {
    name: "DC Films",
    bio: "Films of DC Comics' heroes and villains, from Superman in 1978 to the Dark Knight trilogy and today's DC Studios.",
    films: [
      curated("the dark knight"),
      listed(
        "Man of Steel",
        2013,
        ["Action", "Adventure", "Sci-Fi"],
        7.1,
        "Clark Kent, sent to Earth as a baby from the dying planet Krypton, must reveal himself when his people's survivors arrive.",
      ),
      listed(
        "Wonder Woman",
        2017,
        ["Action", "Adventure", "Fantasy"],
        7.3,
        "Diana, princess of the Amazons, leaves her island home to fight in the First World War.",
      ),
      curated("joker"),
      curated("the batman"),
    ],
  },
  "harry potter": {
    name: "Harry Potter",
    bio: "Eight films from 2001 to 2011 adapting J. K. Rowling's novels about a young wizard at Hogwarts, produced by Heyday Films for Warner Bros.",
    films: [
      listed(
        "Harry Potter and the Sorcerer's Stone",
        2001,
        ["Adventure", "Family", "Fantasy"],
        7.7,
        "An orphaned boy learns on his eleventh birthday that he is a wizard, and starts at Hogwarts School of Witchcraft and Wizardry.",
      ),
      listed(
        "Harry Potter and the Prisoner of Azkaban",
        2004,
        ["Adventure", "Family", "Fantasy"],
        7.9,
        "Harry's third year at Hogwarts is shadowed by Sirius Black, an escaped prisoner said to be after him.",
      ),
      listed(
        "Harry Potter and the Deathly Hallows: Part 2",
        2011,
        ["Adventure", "Family", "Fantasy"],
        8.1,
        "Harry, Ron and Hermione hunt the last of Voldemort's Horcruxes as the battle for Hogwarts begins.",
      ),
    ],
  },
  "star wars": {
    name: "Star Wars",
    bio: "George Lucas's space saga, begun in 1977 and continued by Lucasfilm, which Disney bought in 2012.",
    films: [
      curated("star wars"),
      listed(
        "The Empire Strikes Back",
        1980,
        ["Action", "Adventure", "Fantasy"],
        8.7,
        "Luke trains with Yoda while the Empire hunts his friends across the galaxy, and learns the truth about Darth Vader.",
      ),
      listed(
        "Return of the Jedi",
        1983,
        ["Action", "Adventure", "Fantasy"],
        8.3,
        "The Rebels attack a second Death Star as Luke confronts Vader and the Emperor.",
      ),
      listed(
        "Star Wars: The Force Awakens",
        2015,
        ["Action", "Adventure", "Sci-Fi"],
        7.8,
        "Thirty years after the Empire's fall, a scavenger and a runaway stormtrooper are drawn into the fight against the First Order.",
      ),
    ],
  },
  "jurassic park": {
    name: "Jurassic Park",
    bio: "Universal's dinosaur films, from Steven Spielberg's 1993 adaptation of Michael Crichton's novel to the Jurassic World series.",
    films: [
      curated("jurassic park"),
      listed(
        "The Lost World: Jurassic Park",
        1997,
        ["Action", "Adventure", "Sci-Fi"],
        6.6,
        "A team is sent to a second island where the park's dinosaurs have been breeding in the wild.",
      ),
      listed(
        "Jurassic World",
        2015,
        ["Action", "Adventure", "Sci-Fi"],
        6.9,
        "A genetically engineered dinosaur escapes its enclosure in a fully working dinosaur theme park.",
      ),
    ],
  },
  transformers: {
    name: "Transformers",
    bio: "Paramount's films of Hasbro's shape-changing robots, from Michael Bay's 2007 film to the animated Transformers One.",
    films: [
      listed(
        "Transformers",
        2007,
        ["Action", "Adventure", "Sci-Fi"],
        7.0,
        "A teenager's first car turns out to be an Autobot, caught in a war with the Decepticons over the AllSpark.",
      ),
      listed(
        "Bumblebee",
        2018,
        ["Action", "Adventure", "Sci-Fi"],
        6.7,
        "In 1987 a teenage girl finds a battered yellow Volkswagen Beetle in a scrapyard, and the Autobot hiding inside it.",
      ),
      listed(
        "Transformers One",
        2024,
        ["Animation", "Action", "Adventure"],
        7.5,
        "The untold story of how Orion Pax and D-16, once friends, became Optimus Prime and Megatron.",
      ),
    ],
  },
  "lord of the rings": {
    name: "The Lord of the Rings",
    bio: "Peter Jackson's trilogy of J. R. R. Tolkien's novel, filmed in New Zealand; its final part won all eleven Oscars it was nominated for.",
    films: [
      listed(
        "The Lord of the Rings: The Fellowship of the Ring",
        2001,
        ["Action", "Adventure", "Drama"],
        8.9,
        "A hobbit inherits the One Ring and sets out with eight companions to destroy it in Mount Doom.",
      ),
      listed(
        "The Lord of the Rings: The Two Towers",
        2002,
        ["Action", "Adventure", "Drama"],
        8.8,
        "The fellowship is broken: Frodo and Sam go on towards Mordor while the others defend Rohan against Saruman.",
      ),
      listed(
        "The Lord of the Rings: The Return of the King",
        2003,
        ["Action", "Adventure", "Drama"],
        9.0,
        "Gondor faces Sauron's armies while Frodo and Sam near Mount Doom with the Ring.",
      ),
    ],
  },
  "pirates of the caribbean": {
    name: "Pirates of the Caribbean",
    bio: "Disney's pirate adventures inspired by its theme-park ride, starring Johnny Depp as Captain Jack Sparrow.",
    films: [
      listed(
        "Pirates of the Caribbean: The Curse of the Black Pearl",
        2003,
        ["Action", "Adventure", "Fantasy"],
        8.1,
        "A blacksmith teams up with pirate Jack Sparrow to rescue the governor's daughter from cursed pirates.",
      ),
      listed(
        "Pirates of the Caribbean: Dead Man's Chest",
        2006,
        ["Action", "Adventure", "Fantasy"],
        7.3,
        "Jack Sparrow owes his soul to Davy Jones, and races to find the chest that holds Jones's heart.",
      ),
      listed(
        "Pirates of the Caribbean: At World's End",
        2007,
        ["Action", "Adventure", "Fantasy"],
        7.1,
        "Will, Elizabeth and Barbossa sail to the ends of the earth to bring Jack back for a last stand of the pirate lords.",
      ),
    ],
  },
};

export interface FilmMaker {
  readonly name: string;
  readonly type: "director" | "actor";
  /** Names people use for them alone ("nolan"), lower case. */
  readonly aliases: readonly string[];
  readonly bio: string;
  readonly films: readonly ListFilm[];
}

export const PEOPLE: Readonly<Record<PersonKey, FilmMaker>> = {
  "christopher nolan": {
    name: "Christopher Nolan",
    type: "director",
    aliases: ["nolan"],
    bio: "British-American director of Memento, the Dark Knight trilogy and Inception; Oppenheimer won him the Oscar for Best Director.",
    films: [
      curated("the dark knight"),
      curated("inception"),
      curated("interstellar"),
      curated("oppenheimer"),
    ],
  },
  "steven spielberg": {
    name: "Steven Spielberg",
    type: "director",
    aliases: ["spielberg"],
    bio: "American director of Jaws, E.T. and Jurassic Park, and twice the Oscar winner for Best Director (Schindler's List, Saving Private Ryan).",
    films: [
      listed(
        "Jaws",
        1975,
        ["Adventure", "Thriller"],
        8.1,
        "A police chief, a marine biologist and a shark hunter set out to stop a great white terrorising a beach town.",
      ),
      curated("jurassic park"),
      listed(
        "Schindler's List",
        1993,
        ["Biography", "Drama", "History"],
        9.0,
        "German industrialist Oskar Schindler saves more than a thousand Jewish workers from the Holocaust.",
      ),
      SAVING_PRIVATE_RYAN,
    ],
  },
  "leonardo dicaprio": {
    name: "Leonardo DiCaprio",
    type: "actor",
    aliases: ["dicaprio"],
    bio: "American actor of Titanic, The Wolf of Wall Street and Inception, who won the Oscar for Best Actor for The Revenant.",
    films: [
      curated("titanic"),
      curated("inception"),
      listed(
        "The Revenant",
        2015,
        ["Action", "Adventure", "Drama"],
        8.0,
        "A frontiersman left for dead after a bear attack fights his way back through the wilderness of the 1820s.",
      ),
    ],
  },
  "tom hanks": {
    name: "Tom Hanks",
    type: "actor",
    aliases: ["hanks"],
    bio: "American actor who won the Oscar for Best Actor two years running, for Philadelphia and Forrest Gump, and voices Woody in Toy Story.",
    films: [
      curated("forrest gump"),
      SAVING_PRIVATE_RYAN,
      curated("toy story 4"),
    ],
  },
  "tom cruise": {
    name: "Tom Cruise",
    type: "actor",
    aliases: [],
    bio: "American actor and producer of the Mission: Impossible films, known for doing his own stunts.",
    films: [
      curated("mission impossible"),
      curated("top gun maverick"),
      listed(
        "Edge of Tomorrow",
        2014,
        ["Action", "Adventure", "Sci-Fi"],
        7.9,
        "A soldier caught in a time loop relives the same battle against alien invaders until he learns to win it.",
      ),
    ],
  },
  "scarlett johansson": {
    name: "Scarlett Johansson",
    type: "actor",
    aliases: ["johansson"],
    bio: "American actor of Lost in Translation and Marriage Story, and Black Widow in the Marvel films.",
    films: [
      listed(
        "Lost in Translation",
        2003,
        ["Comedy", "Drama"],
        7.7,
        "A fading film star and a young woman form an unlikely bond in a Tokyo hotel.",
      ),
      curated("avengers endgame"),
      listed(
        "Marriage Story",
        2019,
        ["Comedy", "Drama", "Romance"],
        7.9,
        "A stage director and his actor wife go through a coast-to-coast divorce.",
      ),
    ],
  },
  "denzel washington": {
    name: "Denzel Washington",
    type: "actor",
    aliases: ["denzel"],
    bio: "American actor who won Oscars for Glory and Training Day.",
    films: [
      listed(
        "Glory",
        1989,
        ["Drama", "History", "War"],
        7.8,
        "The story of the 54th Massachusetts, one of the first Black regiments of the American Civil War.",
      ),
      listed(
        "Training Day",
        2001,
        ["Crime", "Drama", "Thriller"],
        7.7,
        "A rookie narcotics officer spends his first day with a corrupt Los Angeles detective.",
      ),
      listed(
        "The Equalizer",
        2014,
        ["Action", "Crime", "Thriller"],
        7.2,
        "A retired intelligence officer takes on the Russian mob to protect a young woman.",
      ),
    ],
  },
  "meryl streep": {
    name: "Meryl Streep",
    type: "actor",
    aliases: ["streep"],
    bio: "American actor with a record 21 Oscar nominations, winner for Kramer vs. Kramer, Sophie's Choice and The Iron Lady.",
    films: [
      listed(
        "Kramer vs. Kramer",
        1979,
        ["Drama"],
        7.8,
        "A father learns to raise his son alone after his wife leaves, until she returns to claim custody.",
      ),
      listed(
        "The Devil Wears Prada",
        2006,
        ["Comedy", "Drama", "Romance"],
        6.9,
        "A young graduate becomes assistant to the feared editor of a New York fashion magazine.",
      ),
      listed(
        "Mamma Mia!",
        2008,
        ["Comedy", "Musical", "Romance"],
        6.5,
        "On a Greek island, a bride-to-be invites three men who might be her father to her wedding.",
      ),
    ],
  },
  "keanu reeves": {
    name: "Keanu Reeves",
    type: "actor",
    aliases: ["keanu"],
    bio: "Canadian actor of Speed, The Matrix and John Wick.",
    films: [
      curated("the matrix"),
      JOHN_WICK,
      listed(
        "Speed",
        1994,
        ["Action", "Adventure", "Thriller"],
        7.3,
        "A police officer must keep a bus above fifty miles an hour or the bomb on board will explode.",
      ),
    ],
  },
  zendaya: {
    name: "Zendaya",
    type: "actor",
    aliases: [],
    bio: "American actor and singer, twice an Emmy winner for Euphoria, and Chani in the Dune films.",
    films: [
      NO_WAY_HOME,
      curated("dune"),
      curated("dune part two"),
      listed(
        "Challengers",
        2024,
        ["Drama", "Romance", "Sport"],
        7.0,
        "A former tennis prodigy turned coach pits her husband against her ex-boyfriend in a minor tournament.",
      ),
    ],
  },
  "shah rukh khan": {
    name: "Shah Rukh Khan",
    type: "actor",
    aliases: ["srk"],
    bio: "Indian actor and producer of Hindi cinema, star of Dilwale Dulhania Le Jayenge and Jawan.",
    films: [
      listed(
        "Dilwale Dulhania Le Jayenge",
        1995,
        ["Drama", "Romance"],
        8.0,
        "Two young Indians fall in love on a trip through Europe, and he sets out to win over her traditional father.",
      ),
      listed(
        "My Name Is Khan",
        2010,
        ["Drama"],
        7.9,
        "A Muslim man with Asperger's syndrome sets out to meet the President of the United States after 9/11.",
      ),
      listed(
        "Jawan",
        2023,
        ["Action", "Thriller"],
        7.0,
        "A man sets out to right the wrongs of society, and meets the past that shaped him.",
      ),
    ],
  },
  rajinikanth: {
    name: "Rajinikanth",
    type: "actor",
    aliases: ["rajini"],
    bio: "Indian actor of Tamil cinema for five decades, star of Baashha, Enthiran and Jailer.",
    films: [
      listed(
        "Baashha",
        1995,
        ["Action", "Drama"],
        8.3,
        "An auto-rickshaw driver in Chennai hides his past as a feared Mumbai don.",
      ),
      listed(
        "Enthiran",
        2010,
        ["Action", "Sci-Fi"],
        7.1,
        "A scientist builds an android in his own image, who falls for the scientist's fiancée.",
      ),
      listed(
        "Jailer",
        2023,
        ["Action", "Comedy", "Crime"],
        7.1,
        "A retired jailer goes after the gang of an idol smuggler when his son goes missing.",
      ),
    ],
  },
};

export interface Genre {
  readonly name: string;
  readonly films: readonly ListFilm[];
}

export const GENRES: Readonly<Record<GenreKey, Genre>> = {
  horror: {
    name: "Horror",
    films: [
      listed(
        "Get Out",
        2017,
        ["Horror", "Mystery", "Thriller"],
        7.8,
        "A young Black man visits his white girlfriend's family estate, where the friendliness hides something sinister.",
      ),
      listed(
        "The Conjuring",
        2013,
        ["Horror", "Mystery", "Thriller"],
        7.5,
        "Paranormal investigators Ed and Lorraine Warren help a family terrorised by a presence in their farmhouse.",
      ),
      listed(
        "Hereditary",
        2018,
        ["Drama", "Horror", "Mystery"],
        7.3,
        "After the family matriarch dies, her daughter's family uncovers dark secrets about their ancestry.",
      ),
      curated("five nights at freddys"),
    ],
  },
  comedy: {
    name: "Comedy",
    films: [
      listed(
        "Superbad",
        2007,
        ["Comedy"],
        7.6,
        "Two inseparable high-school seniors try to make it to a party before they go their separate ways.",
      ),
      listed(
        "The Hangover",
        2009,
        ["Comedy"],
        7.7,
        "Three friends wake up after a bachelor party in Las Vegas with no memory of the night and no groom.",
      ),
      curated("barbie"),
      curated("shrek"),
    ],
  },
  "sci-fi": {
    name: "Sci-Fi",
    films: [
      curated("interstellar"),
      curated("the matrix"),
      curated("inception"),
      curated("dune part two"),
    ],
  },
  action: {
    name: "Action",
    films: [
      listed(
        "Mad Max: Fury Road",
        2015,
        ["Action", "Adventure", "Sci-Fi"],
        8.1,
        "In a desert wasteland, Furiosa and Max flee a tyrant with the women he held captive.",
      ),
      curated("top gun maverick"),
      curated("gladiator"),
      JOHN_WICK,
    ],
  },
  anime: {
    name: "Anime",
    films: [
      curated("spirited away"),
      listed(
        "Your Name",
        2016,
        ["Animation", "Drama", "Fantasy"],
        8.4,
        "Two teenagers who have never met find themselves swapping bodies, and try to find each other.",
      ),
      listed(
        "Princess Mononoke",
        1997,
        ["Animation", "Action", "Adventure"],
        8.3,
        "A cursed prince is caught in a war between the gods of a forest and the humans mining it.",
      ),
    ],
  },
  tamil: {
    name: "Tamil",
    films: [
      listed(
        "Vikram",
        2022,
        ["Action", "Crime", "Thriller"],
        8.3,
        "A special agent investigates a string of murders by a masked group, which leads him to a drug cartel.",
      ),
      listed(
        "Kaithi",
        2019,
        ["Action", "Thriller"],
        8.4,
        "A just-released prisoner drives a truck of poisoned police officers to hospital through a night of gangsters.",
      ),
      listed(
        "Vikram Vedha",
        2017,
        ["Action", "Crime", "Thriller"],
        8.2,
        "A police officer hunting a gangster is told a series of stories that blur right and wrong.",
      ),
    ],
  },
};

export const POPULAR_PICKS: readonly ListFilm[] = [
  curated("oppenheimer"),
  curated("dune part two"),
  curated("barbie"),
  curated("everything everywhere all at once"),
  curated("spider man into the spider verse"),
  curated("top gun maverick"),
];
