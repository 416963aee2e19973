/** The "{month} Fools!" lines, one list per month (January first). */
const LAST_LINE = "the sky is blue and you computer is the same too:(";

const LINES: readonly (readonly string[])[] = [
  [
    "New year, new data loss!",
    "Resolved to be smarter? Failed.",
    "Your resolutions are now deleted.",
    "Ice cold systems, just for you.",
    "Winter is here, and your files are gone.",
  ],
  [
    "Happy Valentine's! I love your data.",
    "Heartbroken? Your hard drive is too.",
    "Roses are red, your screen is now blue.",
    "Will you be my... victim?",
    "Love is in the air. Malware is in the box.",
  ],
  [
    "Lucky you! Oh wait, I'm kidding.",
    "Found the gold at the end of the crash.",
    "Spring cleaning... your entire disk.",
    "Luck ran out 0.4 seconds ago.",
    "Even a four-leaf clover can't fix this.",
  ],
  [
    "April Fools! (Every day is April 1st here)",
    "Joke's on you, user.",
    "Did you really think this was safe?",
    "Trust is a funny thing, isn't it?",
    "The ultimate prank is your OS right now.",
  ],
  [
    "May the force... ignore your requests.",
    "Flowers are blooming, files are fuming.",
    "Spring into total system failure.",
    "A May Day call won't save you now.",
    "Nature is healing. Your PC is not.",
  ],
  [
    "Summer heat? Your CPU is melting.",
    "Beach day! While your data drowns.",
    "Solstice special: 100% data entropy.",
    "Vacation mode: Your files left early.",
    "Sun's out, bugs are out.",
  ],
  [
    "Fireworks! Or just your motherboard?",
    "Independent from your own data now.",
    "Happy 4th! I've declared war on your RAM.",
    "Heatwave detected in your logic gates.",
    "Sparklers and system crashes.",
  ],
  [
    "Dog days of summer... and digital rot.",
    "Sweating yet? I am.",
    "August heat: Perfect for file incineration.",
    "Back to school? Too late for your work.",
    "Endless summer, endless errors.",
  ],
  [
    "Fall is coming. So is the crash.",
    "Falling leaves, failing drives.",
    "Harvesting your personal information...",
    "Autumn winds, malware grins.",
    "Equinox: Balanced between broken and offline.",
  ],
  [
    "Spooky! Where did your files go?",
    "Halloween special: Haunted hardware.",
    "Ghost in the machine. It's me.",
    "Trick or Treat? (It's a trick).",
    "A skeleton crew is running your CPU.",
  ],
  [
    "Giving thanks? Not to me, I hope.",
    "Leftovers: That's all your data is now.",
    "Black Friday deal: 100% off your storage.",
    "Thanksgiving? I'm feasting on your cache.",
    "Winter's chill has entered the kernel.",
  ],
  [
    "Santa did not come yet? Fools!",
    "66.0% of your presents are also deleted.",
    "Naughty list confirmed.",
    "Jingle bells, system smells.",
    "All I want for Christmas is your root access.",
  ],
];

/** The month's lines, ending with the line every month shares. */
export function monthLines(month: number): readonly string[] {
  return [...(LINES[month] ?? LINES[0]!), LAST_LINE];
}
