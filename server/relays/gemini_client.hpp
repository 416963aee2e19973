#pragma once
// Gemini's generateContent over REST, shared by the chat relay, transcription
// and the PDF reader.

#include <optional>
#include <string>

#include "server/frame/event_stream.hpp"
#include "server/relays/provider_call.hpp"

namespace glimmet::server::gemini {

// Names the client in error details, in place of an SDK's name and version.
inline constexpr const char* kClientName = "glimmet-server Gemini REST client (v1beta) 1.1.7";

// "<host>/v1beta/models/<model>:generateContent"
std::string endpoint_url(const std::string& model);

// The request body: the contents plus the generation config, split the way
// the REST API wants it (system instruction, tools and safety settings at the
// top, the sampling settings under generationConfig).
nlohmann::json request_body(const nlohmann::json& contents, const nlohmann::json& config);

// The reply's text parts (thoughts left out) joined, or nullopt when it has none.
std::optional<std::string> reply_text(const nlohmann::json& reply);

using Outcome = core::Result<nlohmann::json, ProviderError>;
net::awaitable<Outcome> generate_content(net::HttpClient& http, const std::string& key,
                                         const std::string& model, const nlohmann::json& body);

// The same streamed to a caller that asked for events, as it arrives
// (streamGenerateContent); the outcome is one reply holding the whole text.
net::awaitable<Outcome> stream_generate_content(net::HttpClient& http, const std::string& key,
                                                const std::string& model,
                                                const nlohmann::json& body, EventStream& caller);

// The same with the body already written as JSON text.
net::awaitable<Outcome> generate_content_text(net::HttpClient& http, const std::string& key,
                                              const std::string& model, std::string body);

// The key as the media endpoints accept it: the first set variable, trimmed,
// non-empty and not the placeholder.
std::optional<std::string> media_key();

// A failed call's message as the media endpoints answer it.
std::string failure_message(const ProviderError& error);

}  // namespace glimmet::server::gemini
