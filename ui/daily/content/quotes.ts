/** Well-known sayings and who said them. */
export interface DailyQuote {
  readonly text: string;
  readonly author: string;
}

export const QUOTES: readonly DailyQuote[] = [
  {
    text: "The only way to do great work is to love what you do.",
    author: "Steve Jobs",
  },
  {
    text: "Imagination is more important than knowledge.",
    author: "Albert Einstein",
  },
  { text: "The unexamined life is not worth living.", author: "Socrates" },
  { text: "I think, therefore I am.", author: "René Descartes" },
  { text: "Stay hungry, stay foolish.", author: "Steve Jobs" },
  {
    text: "The journey of a thousand miles begins with one step.",
    author: "Lao Tzu",
  },
  { text: "Knowledge is power.", author: "Francis Bacon" },
  {
    text: "To be, or not to be: that is the question.",
    author: "William Shakespeare",
  },
  { text: "All that glitters is not gold.", author: "William Shakespeare" },
  {
    text: "The best way to predict the future is to invent it.",
    author: "Alan Kay",
  },
  { text: "Talk is cheap. Show me the code.", author: "Linus Torvalds" },
  {
    text: "Premature optimization is the root of all evil.",
    author: "Donald Knuth",
  },
  {
    text: "Programs must be written for people to read, and only incidentally for machines to execute.",
    author: "Harold Abelson",
  },
  {
    text: "Any sufficiently advanced technology is indistinguishable from magic.",
    author: "Arthur C. Clarke",
  },
  {
    text: "Whether you think you can, or you think you can't, you're right.",
    author: "Henry Ford",
  },
  {
    text: "It always seems impossible until it's done.",
    author: "Nelson Mandela",
  },
  {
    text: "Education is the most powerful weapon which you can use to change the world.",
    author: "Nelson Mandela",
  },
  {
    text: "Life is what happens when you're busy making other plans.",
    author: "John Lennon",
  },
  {
    text: "The only thing we have to fear is fear itself.",
    author: "Franklin D. Roosevelt",
  },
  {
    text: "Ask not what your country can do for you; ask what you can do for your country.",
    author: "John F. Kennedy",
  },
  {
    text: "That's one small step for man, one giant leap for mankind.",
    author: "Neil Armstrong",
  },
  {
    text: "Darkness cannot drive out darkness; only light can do that.",
    author: "Martin Luther King Jr.",
  },
  {
    text: "The future belongs to those who believe in the beauty of their dreams.",
    author: "Eleanor Roosevelt",
  },
  {
    text: "No one can make you feel inferior without your consent.",
    author: "Eleanor Roosevelt",
  },
  {
    text: "We are what we repeatedly do. Excellence, then, is not an act, but a habit.",
    author: "Will Durant",
  },
  {
    text: "Knowing yourself is the beginning of all wisdom.",
    author: "Aristotle",
  },
  { text: "Not all those who wander are lost.", author: "J.R.R. Tolkien" },
  {
    text: "All we have to decide is what to do with the time that is given us.",
    author: "J.R.R. Tolkien",
  },
  {
    text: "It does not do to dwell on dreams and forget to live.",
    author: "J.K. Rowling",
  },
  {
    text: "Two roads diverged in a wood, and I, I took the one less traveled by.",
    author: "Robert Frost",
  },
  {
    text: "In three words I can sum up everything I've learned about life: it goes on.",
    author: "Robert Frost",
  },
  {
    text: "Hope is the thing with feathers that perches in the soul.",
    author: "Emily Dickinson",
  },
  { text: "The truth is rarely pure and never simple.", author: "Oscar Wilde" },
  {
    text: "We are all in the gutter, but some of us are looking at the stars.",
    author: "Oscar Wilde",
  },
  {
    text: "Life is like riding a bicycle. To keep your balance, you must keep moving.",
    author: "Albert Einstein",
  },
  {
    text: "The important thing is not to stop questioning.",
    author: "Albert Einstein",
  },
  {
    text: "A person who never made a mistake never tried anything new.",
    author: "Albert Einstein",
  },
  {
    text: "If I have seen further it is by standing on the shoulders of giants.",
    author: "Isaac Newton",
  },
  {
    text: "Nothing in life is to be feared, it is only to be understood.",
    author: "Marie Curie",
  },
  {
    text: "Be less curious about people and more curious about ideas.",
    author: "Marie Curie",
  },
  { text: "We are a way for the cosmos to know itself.", author: "Carl Sagan" },
  {
    text: "The cosmos is within us. We are made of star-stuff.",
    author: "Carl Sagan",
  },
  {
    text: "Look up at the stars and not down at your feet.",
    author: "Stephen Hawking",
  },
  {
    text: "The first principle is that you must not fool yourself, and you are the easiest person to fool.",
    author: "Richard Feynman",
  },
  {
    text: "What I cannot create, I do not understand.",
    author: "Richard Feynman",
  },
  {
    text: "An investment in knowledge pays the best interest.",
    author: "Benjamin Franklin",
  },
  { text: "Well done is better than well said.", author: "Benjamin Franklin" },
  {
    text: "Courage is resistance to fear, mastery of fear, not absence of fear.",
    author: "Mark Twain",
  },
  {
    text: "The only true wisdom is in knowing you know nothing.",
    author: "Socrates",
  },
  {
    text: "He who has a why to live can bear almost any how.",
    author: "Friedrich Nietzsche",
  },
  {
    text: "That which does not kill us makes us stronger.",
    author: "Friedrich Nietzsche",
  },
  { text: "No man ever steps in the same river twice.", author: "Heraclitus" },
  {
    text: "We suffer more often in imagination than in reality.",
    author: "Seneca",
  },
  {
    text: "Luck is what happens when preparation meets opportunity.",
    author: "Seneca",
  },
  {
    text: "It is not that we have a short time to live, but that we waste a lot of it.",
    author: "Seneca",
  },
  {
    text: "The happiness of your life depends upon the quality of your thoughts.",
    author: "Marcus Aurelius",
  },
  {
    text: "You have power over your mind, not outside events. Realize this, and you will find strength.",
    author: "Marcus Aurelius",
  },
  {
    text: "Waste no more time arguing about what a good man should be. Be one.",
    author: "Marcus Aurelius",
  },
  {
    text: "The supreme art of war is to subdue the enemy without fighting.",
    author: "Sun Tzu",
  },
  {
    text: "In the midst of chaos, there is also opportunity.",
    author: "Sun Tzu",
  },
  {
    text: "It does not matter how slowly you go as long as you do not stop.",
    author: "Confucius",
  },
  {
    text: "Real knowledge is to know the extent of one's ignorance.",
    author: "Confucius",
  },
  {
    text: "Everything has beauty, but not everyone sees it.",
    author: "Confucius",
  },
  {
    text: "Genius is one percent inspiration and ninety-nine percent perspiration.",
    author: "Thomas Edison",
  },
  {
    text: "Have no fear of perfection; you'll never reach it.",
    author: "Salvador Dalí",
  },
  {
    text: "Every child is an artist. The problem is how to remain an artist once we grow up.",
    author: "Pablo Picasso",
  },
  {
    text: "Computers are useless. They can only give you answers.",
    author: "Pablo Picasso",
  },
  { text: "Creativity takes courage.", author: "Henri Matisse" },
  {
    text: "Great things are done by a series of small things brought together.",
    author: "Vincent van Gogh",
  },
  {
    text: "Live as if you were to die tomorrow. Learn as if you were to live forever.",
    author: "Mahatma Gandhi",
  },
  {
    text: "You miss 100% of the shots you don't take.",
    author: "Wayne Gretzky",
  },
  { text: "Float like a butterfly, sting like a bee.", author: "Muhammad Ali" },
  {
    text: "The way to get started is to quit talking and begin doing.",
    author: "Walt Disney",
  },
  {
    text: "Your time is limited, so don't waste it living someone else's life.",
    author: "Steve Jobs",
  },
  {
    text: "Innovation distinguishes between a leader and a follower.",
    author: "Steve Jobs",
  },
  {
    text: "First, solve the problem. Then, write the code.",
    author: "John Johnson",
  },
  {
    text: "Simplicity is prerequisite for reliability.",
    author: "Edsger W. Dijkstra",
  },
  {
    text: "Program testing can be used to show the presence of bugs, but never to show their absence.",
    author: "Edsger W. Dijkstra",
  },
  {
    text: "There are only two hard things in Computer Science: cache invalidation and naming things.",
    author: "Phil Karlton",
  },
  {
    text: "Any fool can write code that a computer can understand. Good programmers write code that humans can understand.",
    author: "Martin Fowler",
  },
  { text: "Make it work, make it right, make it fast.", author: "Kent Beck" },
  {
    text: "We can only see a short distance ahead, but we can see plenty there that needs to be done.",
    author: "Alan Turing",
  },
  {
    text: "The Analytical Engine weaves algebraical patterns just as the Jacquard loom weaves flowers and leaves.",
    author: "Ada Lovelace",
  },
  {
    text: "It's easier to ask forgiveness than it is to get permission.",
    author: "Grace Hopper",
  },
  {
    text: "The most dangerous phrase in the language is: we've always done it this way.",
    author: "Grace Hopper",
  },
  {
    text: "A ship in port is safe, but that's not what ships are built for.",
    author: "Grace Hopper",
  },
  {
    text: "The present is theirs; the future, for which I really worked, is mine.",
    author: "Nikola Tesla",
  },
  { text: "Where there is love there is life.", author: "Mahatma Gandhi" },
];
