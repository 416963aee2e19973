#pragma once
// One JSON request to an AI provider, with its failure described the way the
// relays need it: the answer's status, the provider's error body, and the
// message and code each provider puts in that body.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/net/http_client.hpp"
#include "core/result.hpp"

namespace glimmet::server {

struct ProviderError {
  std::optional<int> status;  // absent when no answer arrived
  std::string status_text;    // the answer's reason phrase
  std::string message;
  nlohmann::json code;  // the provider's error code; null when it gave none
  nlohmann::json body;  // the error body: parsed JSON, or its text, or null

  // For logs: status, message and body on one line, keys masked.
  std::string describe() const;
};

// How a provider spells its error bodies.
enum class ErrorDialect {
  openai,     // {"error":{"message","type","code"}} (also Groq, OpenRouter, DeepSeek, xAI)
  anthropic,  // {"type":"error","error":{"type","message"}}
};

using ProviderOutcome = core::Result<nlohmann::json, ProviderError>;

// POSTs `payload` as JSON; a 2xx answer must be a JSON object.
net::awaitable<ProviderOutcome> post_json(net::HttpClient& http, std::string url,
                                          net::Headers headers, const nlohmann::json& payload,
                                          ErrorDialect dialect);

// The same with the payload already written as JSON text (large uploads,
// which are never held twice).
net::awaitable<ProviderOutcome> post_json_text(net::HttpClient& http, std::string url,
                                               net::Headers headers, std::string payload,
                                               ErrorDialect dialect);

// The message and code of a provider's non-2xx answer.
ProviderError error_from_answer(const net::HttpResponse& answer, ErrorDialect dialect);

// The same for an error body that came without a status of its own (an
// error event in the middle of a stream).
ProviderError error_from_body(nlohmann::json body, ErrorDialect dialect);

// A request that got no answer: timed out, or no connection.
ProviderError transport_failure(const net::HttpError& failure);

// A JSON POST to a provider, answered as `accept`, within the provider time-out.
net::HttpRequest provider_request(std::string url, net::Headers headers, std::string payload,
                                  std::string_view accept);

}  // namespace glimmet::server
