#include "server/relays/chat_relays.hpp"

#include "server/frame/stream_channels.hpp"
#include "server/relays/provider_stream.hpp"

namespace glimmet::server {
namespace {

using Relay = net::awaitable<ApiResponse> (*)(ApiRequest&, ServiceContext&);

// A caller that asked for events gets the reply's text as "delta" events
// while the provider writes it, then exactly one closing event carrying what
// the whole answer would have carried: "done" with its body, or "error"
// with its body and status (also the head's status when nothing had been
// sent yet).
net::awaitable<ApiResponse> streamed(Relay relay, ApiRequest& request, ServiceContext& context) {
  auto& events = *request.events;
  ApiResponse streamed_answer;
  streamed_answer.streamed = true;
  ApiResponse answer;
  try {
    answer = co_await relay(request, context);
  } catch (const CallerGone&) {
    co_return streamed_answer;
  }
  if (answer.status == 200) {
    co_await events.send("done", answer.body);
    co_return streamed_answer;
  }
  co_await send_error_event(events, answer.status, answer.body);
  co_return streamed_answer;
}

}  // namespace

void add_chat_relays(Router& router, ServiceContext& context) {
  const std::pair<const char*, Relay> relays[] = {
      {"/api/gemini/chat", gemini_chat},   {"/api/openai/chat", openai_chat},
      {"/api/copilot/chat", copilot_chat}, {"/api/deepseek/chat", deepseek_chat},
      {"/api/claude/chat", claude_chat},   {"/api/llama/chat", llama_chat},
      {"/api/grok/chat", grok_chat},
  };
  for (const auto& [path, relay] : relays)
    router.add("POST", path,
               [&context, relay](ApiRequest& request) {
                 return request.events ? streamed(relay, request, context)
                                       : relay(request, context);
               },
               {.streams = true});
  // Every persona of a turn on one stream: a page holds only a few
  // connections to the service at once.
  router.add("POST", "/api/chat/streams", stream_channels_handler(router));
}

}  // namespace glimmet::server
