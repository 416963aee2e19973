#pragma once
// The OpenAI chat-completions call that OpenAI, DeepSeek, OpenRouter, Groq and
// xAI all speak.

#include <optional>
#include <string>

#include "server/frame/event_stream.hpp"
#include "server/relays/provider_call.hpp"

namespace glimmet::server {

struct ChatEndpoint {
  std::string base;  // up to and without "/chat/completions"
  std::string key;
  net::Headers extra_headers;
};

// The reply text, or nullopt when the first choice carries none.
using ChatOutcome = core::Result<std::optional<std::string>, ProviderError>;

// With a caller that asked for events, the reply is streamed to it as it
// arrives (see provider_stream.hpp); the outcome is the same either way.
net::awaitable<ChatOutcome> chat_completion(net::HttpClient& http, const ChatEndpoint& endpoint,
                                            const std::string& model,
                                            const nlohmann::json& messages,
                                            EventStream* caller = nullptr);

// {"text": ...}, or {} when there is no text.
nlohmann::json text_answer(const std::optional<std::string>& text);

// A JSON error answer {"error": message} plus "code" when the provider gave one.
nlohmann::json error_answer(const std::string& message, const nlohmann::json& code);

}  // namespace glimmet::server
