#pragma once
// A provider's streamed answer, relayed as it arrives: each piece of reply
// text goes to the caller as a "delta" event before the next is read from
// the provider (so a slow caller holds the provider back and nothing piles
// up), and the caller going away cancels the provider request at once. Each
// call returns what the provider's whole answer would have given, so the
// relays answer a stream's end exactly as they answer a whole reply.

#include <stdexcept>

#include "server/frame/event_stream.hpp"
#include "server/relays/chat_completion.hpp"

namespace glimmet::server {

// Thrown when the caller of a streamed relay has gone: there is nobody to
// answer, so nothing is logged or recorded as a provider failure.
struct CallerGone : std::runtime_error {
  CallerGone() : std::runtime_error("the caller closed the connection") {}
};

// OpenAI-compatible chat completions with "stream": true; the reply text,
// or nullopt when no chunk carried any.
net::awaitable<ChatOutcome> stream_chat_completion(net::HttpClient& http, std::string url,
                                                   net::Headers headers, nlohmann::json payload,
                                                   EventStream& caller);

// Anthropic Messages with "stream": true, as the reply the whole call
// answers: {"content": [{"type": "text", "text": ...}]} for a first text block.
net::awaitable<ProviderOutcome> stream_anthropic_message(net::HttpClient& http, std::string url,
                                                         net::Headers headers,
                                                         nlohmann::json payload,
                                                         EventStream& caller);

// Gemini streamGenerateContent?alt=sse, as one reply whose single part holds
// the text of every chunk ({"candidates": []} when none had text).
net::awaitable<ProviderOutcome> stream_gemini_content(net::HttpClient& http, std::string url,
                                                      net::Headers headers, std::string payload,
                                                      EventStream& caller);

}  // namespace glimmet::server
