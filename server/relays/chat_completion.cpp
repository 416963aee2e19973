/*
 * Sends one chat-completions request to the endpoint it is given and reduces the reply to an
 * optional text or a ProviderError. With a caller the work goes to stream_chat_completion, and
 * without one the whole JSON reply is fetched and its first choice is read here. The other two
 * functions turn the results into the JSON bodies that relays answer with.
 */
#include "server/relays/chat_completion.hpp"

#include "server/relays/provider_stream.hpp"

namespace glimmet::server {

net::awaitable<ChatOutcome> chat_completion(net::HttpClient& http, const ChatEndpoint& endpoint,
                                            const std::string& model,
                                            const nlohmann::json& messages, EventStream* caller) {
  nlohmann::json payload = {{"model", model}};
  // Whatever the caller sent goes on as it is; the provider judges it.
  if (!messages.is_null()) payload["messages"] = messages;

  // A copy, because the endpoint may serve several calls: Grok reuses one for each model it tries,
  // and its headers must not collect an Authorization entry per attempt.
  auto headers = endpoint.extra_headers;
  headers.emplace_back("Authorization", "Bearer " + endpoint.key);
  // GCC 12 mishandles temporaries inside co_await expressions: name them first.
  auto url = endpoint.base + "/chat/completions";
  if (caller) {
    auto streaming = stream_chat_completion(http, std::move(url), std::move(headers),
                                            std::move(payload), *caller);
    co_return co_await std::move(streaming);
  }
  auto outcome =
      co_await post_json(http, std::move(url), std::move(headers), payload, ErrorDialect::openai);
  if (!outcome) co_return core::Failure{outcome.error()};

  const auto& reply = *outcome;
  const auto choices = reply.find("choices");
  // The type and emptiness checks must come before [0], since indexing an empty const array is
  // undefined in nlohmann::json.
  if (choices == reply.end() || !choices->is_array() || choices->empty() ||
      !(*choices)[0].is_object()) {
    ProviderError error;
    error.message = "The provider's answer has no choices.";
    error.body = reply;
    co_return core::Failure{std::move(error)};
  }
  const auto& message = (*choices)[0].value("message", nlohmann::json::object());
  if (message.is_object()) {
    const auto content = message.find("content");
    if (content != message.end() && content->is_string())
      co_return std::optional<std::string>(content->get<std::string>());
  }
  // A well-formed choice without string content is a success with no text, which text_answer turns
  // into {}.
  co_return std::optional<std::string>();
}

nlohmann::json text_answer(const std::optional<std::string>& text) {
  auto answer = nlohmann::json::object();
  if (text) answer["text"] = *text;
  return answer;
}

nlohmann::json error_answer(const std::string& message, const nlohmann::json& code) {
  nlohmann::json answer = {{"error", message}};
  if (!code.is_null()) answer["code"] = code;
  return answer;
}

}  // namespace glimmet::server
