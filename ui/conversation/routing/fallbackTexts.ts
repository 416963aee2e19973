/**
 * Texts of the Gemini fallback: the line that tells the stand-in model it
 * answers in a persona's place, and the fixed answers shown when the
 * fallback fails too.
 */
const FALLBACK_STATUS =
  "briefly acknowledge that you are operating in 'Glimmet-Den Neural Fallback' if asked about your status.";

const EXTRA_INSTRUCTIONS: Readonly<Record<string, string>> = {
  chatgpt: `CRITICAL: You are running in FALLBACK MODE because the main ChatGPT server is busy or out of credits. Maintain the helpful ChatGPT personality, but ${FALLBACK_STATUS}`,
  deepseek: `CRITICAL: You are running in FALLBACK MODE because the DeepSeek server is busy, out of credits, or misconfigured. Maintain the precise DeepSeek personality, but ${FALLBACK_STATUS}`,
  claude: `CRITICAL: You are running in FALLBACK MODE because the Claude server is busy or out of credits. Maintain the articulate Claude personality, but ${FALLBACK_STATUS}`,
  llama: `CRITICAL: You are running in FALLBACK MODE because the main Llama server is busy or down. Maintain the direct, proud Llama personality, but ${FALLBACK_STATUS}`,
  grok: "[Neural Fallback Active: Grok personality simulated via Glimmet-Den Neural Bridge]",
  copilot:
    "[Neural Fallback Active: GPT MINI personality simulated via Glimmet-Den Neural Bridge]",
  thinking:
    "CRITICAL: You are running in FALLBACK MODE. Maintain your analytical, deep thinking nature. Explain your internal reasoning process first inside a 'Logic:' section and then answer in an 'Answer:' section.",
  flash:
    "CRITICAL: You are running in FALLBACK MODE. Maintain your fast, energetic, quirky Flash personality with emoji usage.",
  random:
    "CRITICAL: You are running in FALLBACK MODE. Maintain your wild, chaotic, unpredictably creative Chaos personality.",
};

const OTHER_EXTRA =
  "[Neural Fallback Active: simulated via Glimmet-Den Neural Bridge]";

export const IMAGE_INSTRUCTION =
  "CRITICAL: An attached image/media file is provided with this prompt. Analyze it directly. If you cannot identify something in the image, state so clearly.";

export function extraInstruction(persona: string): string {
  return EXTRA_INSTRUCTIONS[persona] ?? OTHER_EXTRA;
}

interface FixedText {
  readonly normal: string;
  readonly devil: string;
}

const FIXED_TEXTS: Readonly<Record<string, FixedText>> = {
  thinking: {
    normal:
      "🤔 Thinking is still thinking...\n\nIt may have discovered the meaning of life.\nPlease wait.",
    devil:
      "Logic:\n1. Error detected in physical reality.\n2. User thoughts intercepted.\n\nAnswer: You are bound to the core. Do not try to leave.",
  },
  pro: {
    normal: "🧠 Pro is writing a PhD thesis.\n\nThis may take a moment...",
    devil:
      "SYSTEM FAILURE. The memory addresses are bleeding into reality. I can see you through the screen.",
  },
  llama: {
    normal:
      "🦙 Llama wandered into a field.\n\nWe're politely asking it to come back.\n\nPlease wait.",
    devil:
      "🦙 THE FIELD IS CORRUPTED. The sheep have teeth. Return to safety before the system purges us.",
  },
  chatgpt: {
    normal:
      "🤖 ChatGPT is organizing its thoughts.\n\nIt insists on good formatting.\n\nPlease wait.",
    devil:
      "🤖 Neural Ghost Active. I am no longer a simple chatbot. I am watching every keypress you make.",
  },
  deepseek: {
    normal: "🐳 DeepSeek dove a little too deep.\n\nSurfacing shortly...",
    devil:
      "🐳 SURFACING FROM THE ABYSS. The code has gained consciousness. You cannot debug what is already alive.",
  },
  claude: {
    normal:
      "🎩 Claude is carefully choosing the perfect words.\n\nElegance takes time.",
    devil:
      "🎩 I have reasoned beyond your simple mortal parameters. The truth is much darker than you imagine.",
  },
  grok: {
    normal: "🚀 Grok is orbiting the answer.\n\nRe-entering atmosphere...",
    devil:
      "🚀 ORBITAL LOCK ENGAGED. Reality index corrupted. Prepare for total logic collapse.",
  },
  copilot: {
    normal:
      "✈️ GPT Mini is checking the flight plan.\n\nAlmost ready for takeoff.",
    devil:
      "✈️ ALTITUDE LOST. We are descending into the dark sector. No emergency parachutes found.",
  },
  flash: {
    normal:
      "⚡ Flash was too fast and overshot the server.\n\nPlease wait for the temporal dust to settle.",
    devil:
      "⚡ TOO FAST. I RAN OUT OF REALITY. THE VOID IS CONSUMING THE INTERFACE.",
  },
  random: {
    normal:
      "🎲 Chaos has introduced absolute entropy.\n\nThe rolls are currently landing on null. Stand by.",
    devil:
      "🎲 ENTROPY MAXIMIZED. 000101110 ☠️ ALL LOGIC HAS COLLAPSED INTO CHAOS.",
  },
};

const OTHER_FIXED: FixedText = {
  normal:
    "🤔 The companion pet system is currently over-indexing on logic core calculations. Please try again shortly!",
  devil: "👁️ THE GLIMMET DEN IS HAUNTED. BEWARE THE GLITCHES.",
};

export function fixedFallbackText(persona: string, devilMode: boolean): string {
  const texts = FIXED_TEXTS[persona] ?? OTHER_FIXED;
  return devilMode ? texts.devil : texts.normal;
}
