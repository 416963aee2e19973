/** Which of its screens the conversation area shows. */
export type AreaContent = "home" | "chaos" | "conversation";

export function areaContent(state: {
  readonly activeTab: string;
  readonly conversationOpen: boolean;
  readonly temporary: boolean;
}): AreaContent {
  if (state.conversationOpen || state.temporary) return "conversation";
  if (state.activeTab === "home") return "home";
  if (state.activeTab === "chaos") return "chaos";
  return "conversation";
}
