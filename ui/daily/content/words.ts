/** The daily lexicon: a word and what it means. */
export interface DailyWord {
  readonly word: string;
  readonly definition: string;
}

export const WORDS: readonly DailyWord[] = [
  {
    word: "Serendipity",
    definition:
      "The happy accident of finding something good without looking for it.",
  },
  { word: "Ephemeral", definition: "Lasting for a very short time." },
  {
    word: "Petrichor",
    definition: "The earthy smell that rises when rain falls on dry ground.",
  },
  {
    word: "Sonder",
    definition:
      "The realisation that every passer-by lives a life as vivid and complex as your own.",
  },
  {
    word: "Luminous",
    definition: "Giving off light; bright or shining, especially in the dark.",
  },
  {
    word: "Mellifluous",
    definition: "Sweet and smooth to hear, like flowing honey.",
  },
  {
    word: "Ineffable",
    definition: "Too great or extreme to be expressed in words.",
  },
  {
    word: "Halcyon",
    definition:
      "Denoting a period of time in the past that was idyllically happy and peaceful.",
  },
  { word: "Sonorous", definition: "Deep and full in sound." },
  {
    word: "Eloquence",
    definition: "Fluent and persuasive speaking or writing.",
  },
  {
    word: "Quintessential",
    definition: "Representing the most perfect example of a quality or class.",
  },
  { word: "Ebullient", definition: "Cheerful and full of energy." },
  {
    word: "Limerence",
    definition: "The state of being infatuated with another person.",
  },
  {
    word: "Solitude",
    definition:
      "The state of being alone, often by choice and with contentment.",
  },
  {
    word: "Aurora",
    definition:
      "A natural display of coloured light in the sky near the poles.",
  },
  { word: "Epiphany", definition: "A sudden and striking realisation." },
  { word: "Nefarious", definition: "Wicked or criminal." },
  {
    word: "Ethereal",
    definition: "Extremely delicate and light, as if not of this world.",
  },
  {
    word: "Labyrinthine",
    definition: "Complicated and confusing, like a maze.",
  },
  {
    word: "Vellichor",
    definition: "The strange wistfulness of used bookshops.",
  },
  {
    word: "Defenestration",
    definition: "The act of throwing someone or something out of a window.",
  },
  { word: "Susurrus", definition: "A whispering or rustling sound." },
  {
    word: "Penumbra",
    definition: "The partially shaded outer region of a shadow.",
  },
  {
    word: "Zenith",
    definition:
      "The point in the sky directly overhead; the highest point of something.",
  },
  {
    word: "Nadir",
    definition: "The lowest point in the fortunes of a person or thing.",
  },
  {
    word: "Quixotic",
    definition: "Exceedingly idealistic; unrealistic and impractical.",
  },
  {
    word: "Sanguine",
    definition: "Optimistic or positive, especially in a difficult situation.",
  },
  { word: "Panacea", definition: "A solution or remedy for all difficulties." },
  {
    word: "Resilience",
    definition: "The capacity to recover quickly from difficulties.",
  },
  { word: "Effervescent", definition: "Bubbly; vivacious and enthusiastic." },
  {
    word: "Felicity",
    definition:
      "Intense happiness; also, a well-chosen way of expressing something.",
  },
  { word: "Gossamer", definition: "Something very light, thin and delicate." },
  {
    word: "Incandescent",
    definition:
      "Emitting light as a result of being heated; full of strong emotion.",
  },
  {
    word: "Juxtapose",
    definition: "To place close together for contrasting effect.",
  },
  {
    word: "Kaleidoscope",
    definition: "A constantly changing pattern or sequence of elements.",
  },
  {
    word: "Lagniappe",
    definition: "A small gift given with a purchase; something extra.",
  },
  {
    word: "Lethologica",
    definition: "The inability to remember the word you are looking for.",
  },
  { word: "Lucid", definition: "Expressed clearly; easy to understand." },
  {
    word: "Magnanimous",
    definition: "Generous or forgiving, especially towards a rival.",
  },
  { word: "Nostalgia", definition: "A sentimental longing for the past." },
  { word: "Oblivion", definition: "The state of being unaware or forgotten." },
  {
    word: "Palimpsest",
    definition:
      "Something reused or altered but still bearing traces of its earlier form.",
  },
  {
    word: "Pernicious",
    definition:
      "Having a harmful effect, especially in a gradual or subtle way.",
  },
  {
    word: "Perspicacious",
    definition: "Having a ready insight into things; shrewd.",
  },
  {
    word: "Phosphenes",
    definition: "The lights and colours you see when you rub your closed eyes.",
  },
  { word: "Plethora", definition: "A large or excessive amount of something." },
  { word: "Pulchritude", definition: "Physical beauty." },
  { word: "Quiescent", definition: "In a state of inactivity or dormancy." },
  {
    word: "Ratiocination",
    definition: "The process of exact thinking; reasoning.",
  },
  {
    word: "Reverie",
    definition: "A state of being pleasantly lost in one's thoughts.",
  },
  {
    word: "Scintilla",
    definition: "A tiny trace or spark of a specified quality.",
  },
  { word: "Sempiternal", definition: "Eternal and unchanging; everlasting." },
  { word: "Sobriquet", definition: "A person's nickname." },
  {
    word: "Solipsism",
    definition: "The view that the self is all that can be known to exist.",
  },
  {
    word: "Surreptitious",
    definition: "Kept secret, especially because it would not be approved of.",
  },
  {
    word: "Tintinnabulation",
    definition: "The ringing or tinkling sound of bells.",
  },
  { word: "Tranquility", definition: "The quality or state of being calm." },
  { word: "Ubiquitous", definition: "Present, appearing or found everywhere." },
  { word: "Umbra", definition: "The fully shaded inner region of a shadow." },
  {
    word: "Verisimilitude",
    definition: "The appearance of being true or real.",
  },
  {
    word: "Wanderlust",
    definition: "A strong desire to travel and explore the world.",
  },
  { word: "Zephyr", definition: "A soft, gentle breeze." },
  { word: "Apricity", definition: "The warmth of the sun in winter." },
  {
    word: "Aplomb",
    definition:
      "Self-confidence or assurance, especially in a demanding situation.",
  },
  {
    word: "Bucolic",
    definition: "Relating to the pleasant aspects of the countryside.",
  },
  { word: "Cacophony", definition: "A harsh, discordant mixture of sounds." },
  {
    word: "Cynosure",
    definition:
      "A person or thing that is the centre of attention or admiration.",
  },
  { word: "Diaphanous", definition: "Light, delicate and translucent." },
  { word: "Dulcet", definition: "Sweet and soothing, often used ironically." },
  { word: "Elixir", definition: "A magical or medicinal potion." },
  {
    word: "Ennui",
    definition: "A feeling of listlessness arising from a lack of excitement.",
  },
  {
    word: "Epoch",
    definition: "A particular period of time in history or a person's life.",
  },
  {
    word: "Esoteric",
    definition:
      "Intended for or understood by only a small group with specialised knowledge.",
  },
  { word: "Fastidious", definition: "Very attentive to accuracy and detail." },
  { word: "Gregarious", definition: "Fond of company; sociable." },
  {
    word: "Hiraeth",
    definition:
      "A homesickness for a home you cannot return to, or that never was.",
  },
  { word: "Idyllic", definition: "Extremely happy, peaceful or picturesque." },
  {
    word: "Imbroglio",
    definition: "An extremely confused, complicated or embarrassing situation.",
  },
  { word: "Insouciant", definition: "Showing a casual lack of concern." },
  {
    word: "Jubilant",
    definition: "Feeling or expressing great happiness and triumph.",
  },
  {
    word: "Kerfuffle",
    definition: "A commotion or fuss caused by conflicting views.",
  },
  { word: "Laconic", definition: "Using very few words." },
  {
    word: "Languor",
    definition: "A pleasant feeling of tiredness or inertia.",
  },
  {
    word: "Liminal",
    definition:
      "Occupying a position at, or on both sides of, a boundary or threshold.",
  },
  {
    word: "Meander",
    definition: "To follow a winding course; to wander aimlessly.",
  },
  {
    word: "Nebulous",
    definition: "In the form of a cloud or haze; vague or ill-defined.",
  },
  {
    word: "Numinous",
    definition: "Having a strong spiritual or mysterious quality.",
  },
  {
    word: "Obfuscate",
    definition: "To make something obscure, unclear or unintelligible.",
  },
  {
    word: "Onomatopoeia",
    definition:
      "The formation of a word from a sound associated with what it names.",
  },
  {
    word: "Paradigm",
    definition: "A typical example or pattern of something; a model.",
  },
  {
    word: "Peregrinate",
    definition: "To travel or wander from place to place.",
  },
  { word: "Pithy", definition: "Concise and forcefully expressive." },
  {
    word: "Quandary",
    definition:
      "A state of uncertainty over what to do in a difficult situation.",
  },
  {
    word: "Rhapsody",
    definition: "An effusively enthusiastic expression of feeling.",
  },
  {
    word: "Sagacious",
    definition: "Having keen mental discernment and good judgement.",
  },
  {
    word: "Syzygy",
    definition:
      "The alignment of three celestial bodies, such as the Sun, Earth and Moon.",
  },
  { word: "Tenacious", definition: "Tending to keep a firm hold; persistent." },
  {
    word: "Uncanny",
    definition: "Strange or mysterious, especially in an unsettling way.",
  },
  { word: "Vivacious", definition: "Attractively lively and animated." },
  {
    word: "Whimsy",
    definition: "Playfully quaint or fanciful behaviour or humour.",
  },
  {
    word: "Yonder",
    definition: "At some distance in the direction indicated; over there.",
  },
  { word: "Serene", definition: "Calm, peaceful and untroubled." },
];
