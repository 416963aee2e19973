/** The daily revelation: a short fact and a line about it. */
export interface DailyFact {
  readonly title: string;
  readonly text: string;
}

export const FACTS: readonly DailyFact[] = [
  {
    title: "Octopuses have three hearts.",
    text: "Two pump blood through the gills and the third sends it round the rest of the body.",
  },
  {
    title: "Honey never spoils.",
    text: "Its low water content and acidity keep microbes out; edible honey has been found in ancient Egyptian tombs.",
  },
  {
    title: "Bananas are berries.",
    text: "Botanically a banana is a berry, grown from a single flower with one ovary.",
  },
  {
    title: "Strawberries are not berries.",
    text: "Their seeds sit on the outside, and botanists class the fruit as an aggregate accessory fruit.",
  },
  {
    title: "A day on Venus is longer than its year.",
    text: "Venus turns once in about 243 Earth days but circles the Sun in about 225.",
  },
  {
    title: "Sharks are older than trees.",
    text: "Sharks appeared over 400 million years ago; the first trees grew about 385 million years ago.",
  },
  {
    title: "Wombat droppings are cube-shaped.",
    text: "The varying stiffness of the wombat's intestine walls shapes them into cubes.",
  },
  {
    title: "The Eiffel Tower grows in summer.",
    text: "Heat expands its iron, making it up to about 15 cm taller on hot days.",
  },
  {
    title: "Sloths can hold their breath for 40 minutes.",
    text: "By slowing their heart rate, sloths can stay underwater longer than dolphins.",
  },
  {
    title: "A group of flamingos is a flamboyance.",
    text: "English has many collective nouns for animals, and this is one of the brightest.",
  },
  {
    title: "Lightning is hotter than the Sun's surface.",
    text: "A bolt can heat the air to about 30,000 °C, around five times the Sun's surface temperature.",
  },
  {
    title: "There are more trees on Earth than stars in the Milky Way.",
    text: "Earth has about three trillion trees; our galaxy holds some 100 to 400 billion stars.",
  },
  {
    title: "Butterflies taste with their feet.",
    text: "Taste receptors on their feet tell them whether a leaf is right for their eggs.",
  },
  {
    title: "Sea otters hold hands while sleeping.",
    text: "Holding on keeps them from drifting apart on the water.",
  },
  {
    title: "The first computer bug was a real moth.",
    text: "In 1947 operators of the Harvard Mark II taped a moth found in a relay into their logbook.",
  },
  {
    title: "The first website is still online.",
    text: "CERN published the first web page in 1991 and keeps a copy at its original address.",
  },
  {
    title: "Venus spins backwards.",
    text: "Its rotation is retrograde, so on Venus the Sun rises in the west.",
  },
  {
    title: "Water can boil and freeze at once.",
    text: "At its triple point, water exists as solid, liquid and gas at the same time.",
  },
  {
    title: "Koalas have fingerprints.",
    text: "Their prints are so similar to ours that they are hard to tell apart under a microscope.",
  },
  {
    title: "Peanuts are not nuts.",
    text: "They are legumes, related to peas and beans, and ripen underground.",
  },
  {
    title: "The shortest war lasted under an hour.",
    text: "The Anglo-Zanzibar War of 1896 ended after about 38 to 45 minutes.",
  },
  {
    title: "Oxford University is older than the Aztec Empire.",
    text: "Teaching at Oxford began by 1096; Tenochtitlan was founded in 1325.",
  },
  {
    title:
      "Cleopatra lived closer to the Moon landing than to the Great Pyramid.",
    text: "The Great Pyramid was built around 2560 BC; Cleopatra was born in 69 BC.",
  },
  {
    title: "The Moon is drifting away.",
    text: "It moves about 3.8 cm further from Earth every year.",
  },
  {
    title: "A teaspoon of neutron star weighs billions of tonnes.",
    text: "Neutron stars pack more mass than the Sun into a ball about 20 km across.",
  },
  {
    title: "Blue whales are the largest animals ever known.",
    text: "They grow up to about 30 metres long, bigger than any known dinosaur.",
  },
  {
    title: "Crows recognise human faces.",
    text: "They remember people who threatened them and warn other crows about them.",
  },
  {
    title: "Tardigrades can survive in space.",
    text: "In 2007 these tiny animals survived open space on the FOTON-M3 mission.",
  },
  {
    title: "Some metals explode in water.",
    text: "Sodium and potassium react so violently with water that the hydrogen they free can ignite.",
  },
  {
    title: "Mount Everest is still growing.",
    text: "Tectonic uplift raises it by a few millimetres every year.",
  },
  {
    title: "Sound travels faster in water.",
    text: "It moves at about 1,480 metres per second in water, over four times faster than in air.",
  },
  {
    title: "Sunlight is about eight minutes old.",
    text: "Light from the Sun takes about 8 minutes and 20 seconds to reach Earth.",
  },
  {
    title: "There is no sound in space.",
    text: "Sound needs a medium such as air to travel, and space is nearly empty.",
  },
  {
    title: "Saturn would float in water.",
    text: "Its average density is lower than that of water.",
  },
  {
    title: "A year on Mercury lasts 88 days.",
    text: "The closest planet to the Sun is also the fastest to go round it.",
  },
  {
    title: "Jupiter has the shortest day.",
    text: "The largest planet spins once in just under ten hours.",
  },
  {
    title: "Olympus Mons is the tallest volcano in the solar system.",
    text: "This Martian volcano rises about 22 km, around two and a half times the height of Everest.",
  },
  {
    title: "Sunsets on Mars are blue.",
    text: "Fine Martian dust scatters blue light forward, around the setting Sun.",
  },
  {
    title: "Earth is not a perfect sphere.",
    text: "It bulges at the equator, about 43 km wider there than from pole to pole.",
  },
  {
    title: "The Pacific is larger than all land combined.",
    text: "It covers about 165 million square kilometres, more than every continent together.",
  },
  {
    title: "Antarctica is the largest desert.",
    text: "Deserts are defined by low precipitation, and Antarctica gets very little.",
  },
  {
    title: "Russia spans eleven time zones.",
    text: "When it is morning in Kaliningrad it is evening in Kamchatka.",
  },
  {
    title: "Canada has the longest coastline.",
    text: "Its coasts add up to over 200,000 km, more than any other country.",
  },
  {
    title: "Australia is wider than the Moon.",
    text: "Australia stretches about 4,000 km from east to west; the Moon is about 3,474 km across.",
  },
  {
    title: "The Dead Sea is shrinking.",
    text: "Its surface has been falling by more than a metre a year.",
  },
  {
    title: "Bees communicate by dancing.",
    text: "A honeybee's waggle dance tells its hive the direction and distance of food.",
  },
  {
    title: "Owls cannot move their eyes.",
    text: "Instead they turn their heads, up to about 270 degrees.",
  },
  {
    title: "Starfish have no brain.",
    text: "A network of nerves running through their arms coordinates their movement.",
  },
  {
    title: "Jellyfish are older than dinosaurs.",
    text: "They have drifted through the oceans for more than 500 million years.",
  },
  {
    title: "Some turtles breathe through their rear.",
    text: "Australia's Fitzroy River turtle takes oxygen from water through its cloaca.",
  },
  {
    title: "Giraffes have seven neck bones.",
    text: "That is the same number as humans; each of theirs is simply much longer.",
  },
  {
    title: "Hummingbirds can fly backwards.",
    text: "Their wings move in a figure-eight pattern, letting them hover and reverse.",
  },
  {
    title: "Penguins give pebbles as gifts.",
    text: "Gentoo and Adélie penguins offer smooth stones to build nests with their mates.",
  },
  {
    title: "Polar bears have black skin.",
    text: "Their fur is translucent and only looks white by scattering light.",
  },
  {
    title: "Cats sleep most of the day.",
    text: "A typical cat sleeps 12 to 16 hours a day.",
  },
  {
    title: "Every dog's nose print is unique.",
    text: "Like human fingerprints, the ridges on a dog's nose can identify it.",
  },
  {
    title: "Goats have rectangular pupils.",
    text: "The shape gives grazing animals a wide view to spot predators.",
  },
  {
    title: "Flamingos are pink because of their food.",
    text: "Pigments in the algae and shrimp they eat colour their feathers.",
  },
  {
    title: "A shrimp's heart is in its head.",
    text: "Its vital organs sit in the head region, behind the eyes.",
  },
  {
    title: "Rats laugh when tickled.",
    text: "They make ultrasonic chirps that researchers liken to laughter.",
  },
  {
    title: "Axolotls can regrow limbs.",
    text: "These salamanders can rebuild legs and even parts of the heart and brain.",
  },
  {
    title: "Dolphins call each other by name.",
    text: "Each dolphin has a signature whistle that others use to address it.",
  },
  {
    title: "Ants carry many times their own weight.",
    text: "Some ants can lift 10 to 50 times their body weight.",
  },
  {
    title: "Mantis shrimp see colours we cannot.",
    text: "They have 12 to 16 kinds of colour receptors; humans have three.",
  },
  {
    title: "Carrots were once mostly purple.",
    text: "Orange carrots became common after growers in the Netherlands bred them in the 17th century.",
  },
  {
    title: "Ketchup was once sold as medicine.",
    text: "In the 1830s tomato ketchup was marketed in pills as a cure for indigestion.",
  },
  {
    title: "Chocolate was once money.",
    text: "The Maya and Aztecs used cacao beans as currency.",
  },
  {
    title: "Apples float.",
    text: "About a quarter of an apple's volume is air.",
  },
  {
    title: "A pineapple takes about two years to grow.",
    text: "Each plant usually produces one fruit after 18 to 24 months.",
  },
  {
    title: "Cashews grow outside their fruit.",
    text: "Each cashew nut hangs below a fleshy cashew apple.",
  },
  {
    title: "Vanilla comes from an orchid.",
    text: "The pods of the vanilla orchid are hand-pollinated on most farms.",
  },
  {
    title: "Potatoes have grown in space.",
    text: "In 1995 potato plants were grown aboard the Space Shuttle Columbia.",
  },
  {
    title: "The @ sign is centuries old.",
    text: "Merchants used it as a unit of weight and price long before e-mail.",
  },
  {
    title: "The first computer mouse was made of wood.",
    text: "Douglas Engelbart's 1964 prototype was a wooden block with two wheels.",
  },
  {
    title: "QWERTY dates from the 1870s.",
    text: "The layout was designed for early typewriters and never went away.",
  },
  {
    title: "The first e-mail was sent in 1971.",
    text: "Ray Tomlinson sent it between two computers side by side and chose the @ to mark addresses.",
  },
  {
    title: "Wi-Fi does not stand for anything.",
    text: "The name was coined by a brand agency as a catchy label.",
  },
  {
    title: "Early hard drives weighed hundreds of kilograms.",
    text: "IBM's 3380 of 1980 stored 2.52 GB and weighed about 250 kg.",
  },
  {
    title: "Chess has more possible games than atoms in the universe.",
    text: "The Shannon number puts the games at about 10^120; the universe has about 10^80 atoms.",
  },
  {
    title: "A googol is a 1 followed by 100 zeros.",
    text: "The word, coined by a nine-year-old, inspired the name of a search engine.",
  },
  {
    title: "Zero was a late invention.",
    text: "Indian mathematicians such as Brahmagupta treated zero as a number in the 7th century.",
  },
  {
    title: "The word robot comes from a play.",
    text: "Karel Čapek's 1920 play R.U.R. took it from the Czech robota, forced labour.",
  },
  {
    title: "Engineers called faults bugs before computers.",
    text: "Thomas Edison wrote of bugs in his inventions in the 1870s.",
  },
  {
    title: "Python is named after a comedy group.",
    text: "Guido van Rossum named the language after Monty Python's Flying Circus.",
  },
  {
    title: "One of the first video games was a tennis game.",
    text: "Tennis for Two ran on an oscilloscope at a US laboratory in 1958.",
  },
  {
    title: "Your brain uses about a fifth of your energy.",
    text: "It makes up about 2% of body weight but uses around 20% of its energy.",
  },
  {
    title: "Humans glow faintly.",
    text: "Our bodies emit visible light, but about a thousand times too weak for our eyes to see.",
  },
  {
    title: "Babies have more bones than adults.",
    text: "Babies are born with about 300 bones; many fuse, leaving adults with 206.",
  },
  {
    title: "Fingernails grow faster than toenails.",
    text: "Fingernails grow about 3 mm a month, several times faster than toenails.",
  },
  {
    title: "You are taller in the morning.",
    text: "The discs in your spine compress during the day, costing about a centimetre.",
  },
  {
    title: "Identical twins have different fingerprints.",
    text: "Fingerprints are shaped by tiny differences in the womb, not only by genes.",
  },
  {
    title: "Yawns are contagious, even to dogs.",
    text: "Dogs can catch yawns from people they know.",
  },
  {
    title: "The Great Wall is not visible from the Moon.",
    text: "It is long but narrow; from the Moon no human-made structure can be seen with the naked eye.",
  },
  {
    title: "Lobster was once cheap food.",
    text: "In colonial New England lobsters were so plentiful they were fed to servants and prisoners.",
  },
  {
    title: "Scotland's national animal is the unicorn.",
    text: "The unicorn has appeared on Scottish royal arms since the 15th century.",
  },
  {
    title: "The Netherlands has more bicycles than people.",
    text: "Around 23 million bicycles are shared by about 18 million people.",
  },
  {
    title: "The Pringles can designer is buried in one.",
    text: "Part of Fredric Baur's ashes were buried in a Pringles can in 2008.",
  },
  {
    title: "Venice stands on wooden piles.",
    text: "Millions of tree trunks driven into the lagoon bed support the city.",
  },
  {
    title: "The Hawaiian alphabet has 13 letters.",
    text: "Five vowels, seven consonants and the ʻokina, a glottal stop.",
  },
  {
    title: "Rhythms has no true vowel.",
    text: "It is the longest common English word without a, e, i, o or u.",
  },
  {
    title: "Neptune was found with mathematics.",
    text: "Urbain Le Verrier predicted its position from Uranus's orbit before it was seen in 1846.",
  },
  {
    title: "Earth's days are getting longer.",
    text: "Tidal friction from the Moon lengthens the day by about 2 milliseconds per century.",
  },
  {
    title: "Diamonds can burn.",
    text: "Heated to several hundred degrees in oxygen, diamond burns to carbon dioxide.",
  },
  {
    title: "The first photograph took hours to expose.",
    text: "Nicéphore Niépce's view from his window, around 1827, needed an exposure of hours or days.",
  },
  {
    title: "Hot water can freeze faster than cold.",
    text: "The Mpemba effect has been seen under some conditions, though scientists still debate why.",
  },
  {
    title: "Cows have best friends.",
    text: "Studies found cows are calmer when kept with a companion they prefer.",
  },
  {
    title: "Snails have thousands of teeth.",
    text: "A snail's ribbon-like radula carries rows upon rows of tiny teeth.",
  },
  {
    title: "Elephants cannot jump.",
    text: "Adult elephants always keep at least one foot on the ground.",
  },
  {
    title: "Honeybees can recognise human faces.",
    text: "In experiments bees learned to tell apart photographs of faces.",
  },
];
