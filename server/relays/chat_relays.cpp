/*
 * Binds each chat path to its relay coroutine, as POST routes.
 */
#include "server/relays/chat_relays.hpp"

namespace glimmet::server {

void add_chat_relays(Router& router, ServiceContext& context) {
  using Relay = net::awaitable<ApiResponse> (*)(ApiRequest&, ServiceContext&);
  const std::pair<const char*, Relay> relays[] = {
      {"/api/gemini/chat", gemini_chat},   {"/api/openai/chat", openai_chat},
      {"/api/copilot/chat", copilot_chat}, {"/api/deepseek/chat", deepseek_chat},
      {"/api/claude/chat", claude_chat},   {"/api/llama/chat", llama_chat},
      {"/api/grok/chat", grok_chat},
  };
  // The handler holds the context by reference, so the context must outlive the router; the relay
  // pointer is copied because the table ends with this function.
  for (const auto& [path, relay] : relays)
    router.add("POST", path,
               [&context, relay](ApiRequest& request) { return relay(request, context); });
}

}  // namespace glimmet::server
