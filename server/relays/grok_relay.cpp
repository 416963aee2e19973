// Grok through xAI: the requested model, then "grok-3", one after another.
#include <spdlog/spdlog.h>

#include "core/env.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/relays/chat_completion.hpp"
#include "server/relays/chat_relays.hpp"

namespace glimmet::server {

net::awaitable<ApiResponse> grok_chat(ApiRequest& request, ServiceContext& context) {
  std::string key;
  std::string source = "NONE";
  // The order is the precedence: the first variable with a value is used, and its name is kept for
  // the log and for the 401 message below.
  for (const char* name : {"XAI_API_KEY", "xAI_API_Key", "XAI_API_Key", "Grok_API_Key"}) {
    if (auto value = core::env_trimmed(name)) {
      key = std::move(*value);
      source = name;
      break;
    }
  }
  spdlog::info("[Grok Proxy] Selected key source: {}", source);
  if (key.empty())
    co_return ApiResponse::json(401, {{"error", "Missing xAI_API_Key in server environment."}});

  const auto requested = text_or(request.body, "model", "grok-3");
  std::vector<std::string> candidates = {requested};
  // Asking for "grok-3" itself gives one attempt, and any other model gives two.
  if (requested != "grok-3") candidates.emplace_back("grok-3");
  const auto* given = field(request.body, "messages");
  // A missing list becomes null, which chat_completion leaves out of the payload.
  const auto messages = given ? *given : nlohmann::json();
  const ChatEndpoint endpoint{settings::xai_base(), key, {}};

  std::optional<ProviderError> last;
  // Attempts run one at a time and the first success returns at once. The status entry is set to
  // "down" only after the loop, so a successful fallback leaves Grok "healthy".
  for (const auto& candidate : candidates) {
    spdlog::info("[Grok Proxy] Attempting chat completion with model: {}", candidate);
    auto outcome =
        co_await chat_completion(context.http, endpoint, candidate, messages, request.events);
    if (outcome) {
      spdlog::info("[Grok Proxy] Chat completion succeeded using model: {}", candidate);
      context.status.set("Grok", "healthy");
      co_return ApiResponse::json(200, text_answer(*outcome));
    }
    last = outcome.error();
    spdlog::warn("[Grok Proxy] Model {} attempt failed: {}", candidate, last->describe());
    // A refused key or account fails for every model alike; a reply already
    // streamed in part cannot be taken back.
    if (last->status == 401 || last->status == 402 || last->status == 403) break;
    if (request.events && request.events->started()) break;
  }

  // Dereferencing last is valid because there is at least one candidate, and every pass through
  // the loop either returns or sets it.
  spdlog::error("Grok Proxy exhausted all model fallbacks. Last failure: {}", last->describe());
  // Only the last attempt decides the answer: a 429 for the requested model followed by a 404 for
  // "grok-3" is answered from the 404.
  const int status = safe_status(last->status ? nlohmann::json(*last->status) : nlohmann::json());
  auto message = last->message.empty() ? "Unknown error occurred on Grok API." : last->message;
  if (status == 401) {
    message = "xAI authentication failed using " + source +
              ". The key may be invalid, expired, or missing permission for this API/model.";
  } else if (status == 429) {
    message = "Rate limit or quota exceeded on xAI (Grok).";
  } else if (status == 402) {
    // Reached for a refused account, where the loop stopped without trying the fallback.
    message = "Insufficient balance in your xAI (Grok) developer account.";
  } else if (status == 400 && message.find("Model not found") != std::string::npos) {
    // Names the model the caller asked for, even when the failure being reported came from the
    // "grok-3" attempt. The text match is case-sensitive.
    message = "The requested model '" + requested +
              "' was not found. Your xAI API key might not have access permissions or "
              "subscription for this model.";
  }
  // The status entry and the caller get the same wording, after the replacements above.
  context.status.set("Grok", "down", message);
  co_return ApiResponse::json(status, {{"error", message}});
}

}  // namespace glimmet::server
