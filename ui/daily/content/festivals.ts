/** World days and holidays by month and day ("M-D", no leading zeros). */
export interface Festival {
  readonly name: string;
  readonly desc: string;
}

export const FESTIVALS: Readonly<Record<string, readonly Festival[]>> = {
  "1-1": [
    {
      name: "New Year's Day",
      desc: "The first day of the year, greeted with fireworks and fresh resolutions.",
    },
    {
      name: "Global Family Day",
      desc: "A day of peace and sharing, celebrating families around the world.",
    },
  ],
  "1-4": [
    {
      name: "World Braille Day",
      desc: "Honours Louis Braille and the reading system that bears his name.",
    },
  ],
  "1-6": [
    {
      name: "Epiphany",
      desc: "A Christian feast that closes the twelve days of Christmas.",
    },
  ],
  "1-24": [
    {
      name: "International Day of Education",
      desc: "Celebrates the role of education in peace and development.",
    },
  ],
  "1-26": [
    { name: "Australia Day", desc: "Australia's national day." },
    {
      name: "International Customs Day",
      desc: "Recognises the work of customs officers at every border.",
    },
  ],
  "1-27": [
    {
      name: "International Holocaust Remembrance Day",
      desc: "Remembers the victims of the Holocaust on the anniversary of the liberation of Auschwitz.",
    },
  ],
  "2-2": [
    {
      name: "World Wetlands Day",
      desc: "Raises awareness of the wetlands that shelter wildlife and store water.",
    },
    {
      name: "Groundhog Day",
      desc: "A North American tradition of forecasting spring by a groundhog's shadow.",
    },
  ],
  "2-4": [
    {
      name: "World Cancer Day",
      desc: "Unites the world in the fight against cancer.",
    },
  ],
  "2-11": [
    {
      name: "International Day of Women and Girls in Science",
      desc: "Promotes full and equal access to science for women and girls.",
    },
  ],
  "2-12": [
    {
      name: "Darwin Day",
      desc: "Celebrates science on Charles Darwin's birthday.",
    },
  ],
  "2-13": [
    {
      name: "World Radio Day",
      desc: "Celebrates radio as a medium that reaches everyone.",
    },
  ],
  "2-14": [
    { name: "Valentine's Day", desc: "A day for love, cards and flowers." },
  ],
  "2-20": [
    {
      name: "World Day of Social Justice",
      desc: "Calls for fairness in work, income and opportunity.",
    },
  ],
  "2-21": [
    {
      name: "International Mother Language Day",
      desc: "Celebrates linguistic and cultural diversity.",
    },
  ],
  "3-1": [
    {
      name: "Zero Discrimination Day",
      desc: "Stands for everyone's right to live a full life with dignity.",
    },
  ],
  "3-3": [
    {
      name: "World Wildlife Day",
      desc: "Celebrates the world's wild animals and plants.",
    },
  ],
  "3-8": [
    {
      name: "International Women's Day",
      desc: "Celebrates women's achievements and calls for equality.",
    },
  ],
  "3-14": [
    { name: "Pi Day", desc: "3.14: a day for mathematics, and for pie." },
    {
      name: "Albert Einstein's Birthday",
      desc: "The physicist was born in Ulm on 14 March 1879.",
    },
  ],
  "3-17": [
    {
      name: "St. Patrick's Day",
      desc: "Ireland's national day, celebrated in green around the world.",
    },
  ],
  "3-20": [
    {
      name: "International Day of Happiness",
      desc: "Recognises happiness as a fundamental human goal.",
    },
    {
      name: "World Sparrow Day",
      desc: "Speaks up for the house sparrow and other common birds.",
    },
  ],
  "3-21": [
    { name: "World Poetry Day", desc: "Celebrates poetry in every language." },
    {
      name: "International Day of Forests",
      desc: "Celebrates the forests that sustain life on Earth.",
    },
    {
      name: "World Down Syndrome Day",
      desc: "Raises awareness and celebrates people with Down syndrome.",
    },
  ],
  "3-22": [
    {
      name: "World Water Day",
      desc: "Focuses on the importance of fresh water.",
    },
  ],
  "3-23": [
    {
      name: "World Meteorological Day",
      desc: "Marks the founding of the World Meteorological Organization.",
    },
  ],
  "3-24": [
    {
      name: "World Tuberculosis Day",
      desc: "Builds awareness of tuberculosis and efforts to end it.",
    },
  ],
  "3-27": [
    {
      name: "World Theatre Day",
      desc: "Celebrates theatre and the people who make it.",
    },
  ],
  "3-31": [
    {
      name: "World Backup Day",
      desc: "Back up your files before April Fools' Day.",
    },
  ],
  "4-1": [
    { name: "April Fools' Day", desc: "A day of pranks and harmless hoaxes." },
  ],
  "4-2": [
    {
      name: "World Autism Awareness Day",
      desc: "Promotes understanding and acceptance of autistic people.",
    },
    {
      name: "International Children's Book Day",
      desc: "Inspires a love of reading, on Hans Christian Andersen's birthday.",
    },
  ],
  "4-6": [
    {
      name: "International Day of Sport for Development and Peace",
      desc: "Celebrates sport as a force for peace.",
    },
  ],
  "4-7": [
    {
      name: "World Health Day",
      desc: "Marks the founding of the World Health Organization.",
    },
  ],
  "4-12": [
    {
      name: "International Day of Human Space Flight",
      desc: "Remembers Yuri Gagarin's first flight into space in 1961.",
    },
  ],
  "4-15": [
    {
      name: "World Art Day",
      desc: "Celebrates fine art on Leonardo da Vinci's birthday.",
    },
  ],
  "4-18": [
    {
      name: "World Heritage Day",
      desc: "Celebrates monuments and sites of human heritage.",
    },
  ],
  "4-22": [
    {
      name: "Earth Day",
      desc: "A worldwide day of action for the environment.",
    },
  ],
  "4-23": [
    { name: "World Book Day", desc: "Celebrates books, reading and authors." },
    {
      name: "English Language Day",
      desc: "Celebrates the English language on Shakespeare's traditional birthday.",
    },
  ],
  "4-25": [
    {
      name: "World Malaria Day",
      desc: "Highlights the global effort to control malaria.",
    },
  ],
  "4-26": [
    {
      name: "World Intellectual Property Day",
      desc: "Explores how patents and copyright support creativity.",
    },
  ],
  "4-29": [
    {
      name: "International Dance Day",
      desc: "Celebrates dance in all its forms.",
    },
  ],
  "4-30": [
    {
      name: "International Jazz Day",
      desc: "Celebrates jazz and its role in uniting people.",
    },
  ],
  "5-1": [
    {
      name: "International Workers' Day",
      desc: "Honours workers and the labour movement.",
    },
  ],
  "5-3": [
    {
      name: "World Press Freedom Day",
      desc: "Defends the freedom of the press.",
    },
  ],
  "5-4": [{ name: "Star Wars Day", desc: "May the Fourth be with you." }],
  "5-8": [
    {
      name: "World Red Cross and Red Crescent Day",
      desc: "Honours the humanitarian movement on Henry Dunant's birthday.",
    },
  ],
  "5-12": [
    {
      name: "International Nurses Day",
      desc: "Thanks nurses, on Florence Nightingale's birthday.",
    },
  ],
  "5-15": [
    {
      name: "International Day of Families",
      desc: "Celebrates families and the issues that affect them.",
    },
  ],
  "5-16": [
    {
      name: "International Day of Light",
      desc: "Celebrates the role of light in science and culture.",
    },
  ],
  "5-17": [
    {
      name: "World Telecommunication Day",
      desc: "Celebrates the internet and telecommunications.",
    },
  ],
  "5-18": [
    {
      name: "International Museum Day",
      desc: "Celebrates museums as places of exchange and learning.",
    },
  ],
  "5-20": [
    { name: "World Bee Day", desc: "Celebrates bees and other pollinators." },
    {
      name: "World Metrology Day",
      desc: "Marks the signing of the Metre Convention in 1875.",
    },
  ],
  "5-21": [
    {
      name: "World Day for Cultural Diversity",
      desc: "Celebrates the richness of the world's cultures.",
    },
  ],
  "5-22": [
    {
      name: "International Day for Biological Diversity",
      desc: "Raises awareness of biodiversity.",
    },
  ],
  "5-25": [
    { name: "Towel Day", desc: "Fans of Douglas Adams carry a towel all day." },
  ],
  "5-31": [
    {
      name: "World No Tobacco Day",
      desc: "Highlights the health risks of tobacco.",
    },
  ],
  "6-1": [
    {
      name: "Global Day of Parents",
      desc: "Honours parents all over the world.",
    },
    {
      name: "International Children's Day",
      desc: "Celebrates children in many countries.",
    },
  ],
  "6-3": [
    {
      name: "World Bicycle Day",
      desc: "Celebrates the simple, sustainable bicycle.",
    },
  ],
  "6-5": [
    {
      name: "World Environment Day",
      desc: "The United Nations' day for protecting the environment.",
    },
  ],
  "6-7": [
    {
      name: "World Food Safety Day",
      desc: "Draws attention to safe food for everyone.",
    },
  ],
  "6-8": [
    {
      name: "World Oceans Day",
      desc: "Celebrates the ocean that covers most of our planet.",
    },
  ],
  "6-14": [
    {
      name: "World Blood Donor Day",
      desc: "Thanks blood donors for their life-saving gifts.",
    },
  ],
  "6-15": [
    {
      name: "Global Wind Day",
      desc: "Celebrates wind energy and its possibilities.",
    },
  ],
  "6-18": [
    {
      name: "Sustainable Gastronomy Day",
      desc: "Celebrates cooking that respects nature and culture.",
    },
  ],
  "6-20": [
    {
      name: "World Refugee Day",
      desc: "Honours the strength of people forced to flee.",
    },
  ],
  "6-21": [
    {
      name: "International Day of Yoga",
      desc: "Celebrates yoga on the year's longest day in the north.",
    },
    {
      name: "World Music Day",
      desc: "Free music in the streets, started in France as the Fête de la Musique.",
    },
  ],
  "6-30": [
    {
      name: "Asteroid Day",
      desc: "Raises awareness of asteroids, on the anniversary of the Tunguska event.",
    },
    {
      name: "International Day of Parliamentarism",
      desc: "Celebrates parliaments and their work.",
    },
  ],
  "7-1": [{ name: "Canada Day", desc: "Canada's national day." }],
  "7-4": [
    {
      name: "Independence Day",
      desc: "The United States' national day, with fireworks and parades.",
    },
  ],
  "7-11": [
    {
      name: "World Population Day",
      desc: "Focuses on questions of population and development.",
    },
  ],
  "7-14": [{ name: "Bastille Day", desc: "France's national day." }],
  "7-17": [
    {
      name: "World Emoji Day",
      desc: "Celebrates the tiny pictures of our messages 🎉.",
    },
  ],
  "7-18": [
    {
      name: "Nelson Mandela International Day",
      desc: "Invites everyone to make a difference in their community.",
    },
  ],
  "7-20": [
    {
      name: "International Moon Day",
      desc: "Marks the first Moon landing in 1969.",
    },
    {
      name: "International Chess Day",
      desc: "Marks the founding of FIDE in 1924.",
    },
  ],
  "7-30": [
    {
      name: "International Day of Friendship",
      desc: "Celebrates friendship between peoples and cultures.",
    },
  ],
  "8-9": [
    {
      name: "International Day of the World's Indigenous Peoples",
      desc: "Celebrates indigenous peoples and their rights.",
    },
  ],
  "8-12": [
    {
      name: "International Youth Day",
      desc: "Celebrates young people as partners in change.",
    },
  ],
  "8-13": [
    {
      name: "International Left-Handers Day",
      desc: "Celebrates the left-handed minority.",
    },
  ],
  "8-19": [
    {
      name: "World Humanitarian Day",
      desc: "Honours aid workers around the world.",
    },
    {
      name: "World Photography Day",
      desc: "Celebrates the art and science of photography.",
    },
  ],
  "8-29": [
    {
      name: "International Day against Nuclear Tests",
      desc: "Calls for an end to nuclear weapon tests.",
    },
  ],
  "9-5": [
    {
      name: "International Day of Charity",
      desc: "Encourages giving and volunteering.",
    },
  ],
  "9-8": [
    {
      name: "International Literacy Day",
      desc: "Highlights the importance of reading and writing.",
    },
  ],
  "9-13": [
    {
      name: "Programmers' Day",
      desc: "The 256th day of the year (12 September in leap years) thanks the people who write code.",
    },
  ],
  "9-15": [
    {
      name: "International Day of Democracy",
      desc: "Reviews the state of democracy in the world.",
    },
  ],
  "9-16": [
    {
      name: "International Day for the Preservation of the Ozone Layer",
      desc: "Marks the signing of the Montreal Protocol.",
    },
  ],
  "9-19": [
    {
      name: "International Talk Like a Pirate Day",
      desc: "Arr! A day to speak like a pirate.",
    },
  ],
  "9-21": [
    {
      name: "International Day of Peace",
      desc: "A day of ceasefire and non-violence.",
    },
    {
      name: "World Alzheimer's Day",
      desc: "Raises awareness of Alzheimer's disease and dementia.",
    },
  ],
  "9-27": [
    {
      name: "World Tourism Day",
      desc: "Celebrates tourism and its social and cultural value.",
    },
  ],
  "9-28": [
    {
      name: "International Day for Universal Access to Information",
      desc: "Promotes everyone's right to information.",
    },
  ],
  "9-29": [
    {
      name: "World Heart Day",
      desc: "Encourages everyone to look after their heart.",
    },
  ],
  "9-30": [
    {
      name: "International Translation Day",
      desc: "Honours translators, on the feast of St. Jerome.",
    },
  ],
  "10-1": [
    {
      name: "International Day of Older Persons",
      desc: "Celebrates the contributions of older people.",
    },
    {
      name: "International Coffee Day",
      desc: "Celebrates coffee and the farmers who grow it.",
    },
  ],
  "10-2": [
    {
      name: "International Day of Non-Violence",
      desc: "Marks Mahatma Gandhi's birthday.",
    },
  ],
  "10-4": [
    {
      name: "World Animal Day",
      desc: "Stands up for animal welfare worldwide.",
    },
  ],
  "10-5": [
    { name: "World Teachers' Day", desc: "Thanks teachers everywhere." },
  ],
  "10-9": [
    {
      name: "World Post Day",
      desc: "Marks the founding of the Universal Postal Union in 1874.",
    },
  ],
  "10-10": [
    {
      name: "World Mental Health Day",
      desc: "Raises awareness of mental health.",
    },
  ],
  "10-11": [
    {
      name: "International Day of the Girl Child",
      desc: "Champions girls' rights and opportunities.",
    },
  ],
  "10-13": [
    {
      name: "International Day for Disaster Risk Reduction",
      desc: "Promotes a culture of disaster prevention.",
    },
  ],
  "10-16": [
    { name: "World Food Day", desc: "Works towards a world without hunger." },
    {
      name: "World Anaesthesia Day",
      desc: "Marks the first public demonstration of ether anaesthesia in 1846.",
    },
  ],
  "10-17": [
    {
      name: "International Day for the Eradication of Poverty",
      desc: "Calls for an end to poverty.",
    },
  ],
  "10-24": [
    {
      name: "United Nations Day",
      desc: "Marks the founding of the United Nations in 1945.",
    },
  ],
  "10-31": [
    { name: "Halloween", desc: "Costumes, pumpkins and trick-or-treating." },
    { name: "World Savings Day", desc: "Encourages saving for the future." },
  ],
  "11-1": [
    {
      name: "All Saints' Day",
      desc: "A Christian feast honouring all saints.",
    },
    { name: "World Vegan Day", desc: "Celebrates plant-based living." },
  ],
  "11-2": [
    {
      name: "Day of the Dead",
      desc: "A Mexican celebration remembering loved ones who have died.",
    },
  ],
  "11-5": [
    {
      name: "World Tsunami Awareness Day",
      desc: "Spreads knowledge of how to stay safe from tsunamis.",
    },
    {
      name: "Guy Fawkes Night",
      desc: "Bonfires and fireworks across Britain.",
    },
  ],
  "11-10": [
    {
      name: "World Science Day for Peace and Development",
      desc: "Highlights the role of science in society.",
    },
  ],
  "11-11": [
    {
      name: "Remembrance Day",
      desc: "Remembers those who died in war, at the eleventh hour.",
    },
    {
      name: "Singles' Day",
      desc: "A celebration of being single, and a great shopping day.",
    },
  ],
  "11-13": [
    {
      name: "World Kindness Day",
      desc: "Encourages good deeds large and small.",
    },
  ],
  "11-14": [
    { name: "World Diabetes Day", desc: "Raises awareness of diabetes." },
  ],
  "11-16": [
    {
      name: "International Day for Tolerance",
      desc: "Promotes mutual understanding among cultures.",
    },
  ],
  "11-19": [
    {
      name: "International Men's Day",
      desc: "Celebrates men's positive contributions and health.",
    },
    {
      name: "World Toilet Day",
      desc: "Campaigns for safe sanitation for everyone.",
    },
  ],
  "11-20": [
    {
      name: "World Children's Day",
      desc: "Marks the adoption of the Convention on the Rights of the Child.",
    },
  ],
  "11-21": [
    {
      name: "World Television Day",
      desc: "Recognises television's influence on public opinion.",
    },
    {
      name: "World Hello Day",
      desc: "Say hello to at least ten people today.",
    },
  ],
  "11-25": [
    {
      name: "International Day for the Elimination of Violence against Women",
      desc: "Calls for an end to violence against women.",
    },
  ],
  "11-30": [
    {
      name: "Computer Security Day",
      desc: "A reminder to update passwords and protect your devices.",
    },
  ],
  "12-1": [
    { name: "World AIDS Day", desc: "Unites people in the fight against HIV." },
  ],
  "12-3": [
    {
      name: "International Day of Persons with Disabilities",
      desc: "Promotes the rights of people with disabilities.",
    },
  ],
  "12-5": [
    {
      name: "International Volunteer Day",
      desc: "Thanks volunteers everywhere.",
    },
    {
      name: "World Soil Day",
      desc: "Celebrates healthy soil, the ground of our food.",
    },
  ],
  "12-9": [
    {
      name: "International Anti-Corruption Day",
      desc: "Raises awareness of corruption and how to fight it.",
    },
  ],
  "12-10": [
    {
      name: "Human Rights Day",
      desc: "Marks the adoption of the Universal Declaration of Human Rights.",
    },
    {
      name: "Nobel Prize Day",
      desc: "The Nobel Prizes are presented on the anniversary of Alfred Nobel's death.",
    },
  ],
  "12-11": [
    {
      name: "International Mountain Day",
      desc: "Celebrates mountains and the people who live among them.",
    },
  ],
  "12-18": [
    {
      name: "International Migrants Day",
      desc: "Recognises the contributions of migrants.",
    },
    { name: "Arabic Language Day", desc: "Celebrates the Arabic language." },
  ],
  "12-20": [
    {
      name: "International Human Solidarity Day",
      desc: "Celebrates unity in diversity.",
    },
  ],
  "12-24": [
    { name: "Christmas Eve", desc: "The evening before Christmas Day." },
  ],
  "12-25": [
    {
      name: "Christmas Day",
      desc: "Celebrates the birth of Jesus, with gifts and gatherings.",
    },
  ],
  "12-26": [
    {
      name: "Boxing Day",
      desc: "A holiday after Christmas in Britain and the Commonwealth.",
    },
  ],
  "12-31": [
    {
      name: "New Year's Eve",
      desc: "The last day of the year, counted down to midnight.",
    },
  ],
};
