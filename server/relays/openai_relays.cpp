// OpenAI, Copilot (OpenAI's small model under its own name) and DeepSeek:
// one chat completion each through one call, differing in their keys,
// defaults, health reports and what their failures answer (the table).
#include <spdlog/spdlog.h>

#include <vector>

#include "core/env.hpp"
#include "core/text.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/relays/chat_completion.hpp"
#include "server/relays/chat_relays.hpp"

namespace glimmet::server {
namespace {

// What a failure answers instead of the provider's message, per relay ("":
// the provider's own); "{model}" stands for the model asked for. A row
// matches the provider's status and, when it names one, a word in the
// provider's message (any case); each relay takes its first matching row.
struct FailureRow {
  int status;
  std::string_view word;
  std::string_view openai, copilot, deepseek;
};

constexpr std::string_view kOpenAiBilling =
    "Billing quota exceeded or rate limit hit on OpenAI. Please recharge your OpenAI credits.";
constexpr std::string_view kCopilotBilling =
    "Rate limit or billing quota exceeded on OpenAI for GPT MINI.";
constexpr std::string_view kDeepSeekBalance =
    "Insufficient Balance in your DeepSeek account. Please recharge.";

constexpr FailureRow kFailures[] = {
    // status, word: OpenAI, Copilot (GPT MINI), DeepSeek
    {401, "",  //
     "Invalid Open_Ai_Key. Please double-check your OpenAI API Key.",
     "Invalid Open_Ai_Key for GPT MINI/OpenAI. Please check your OpenAI API Key.",
     "Invalid Deepseek_API_Key or unauthorized access."},
    {402, "", kOpenAiBilling, kCopilotBilling, kDeepSeekBalance},
    {429, "", kOpenAiBilling, kCopilotBilling, "Rate limit or quota exceeded on DeepSeek API."},
    {400, "model", "The requested model '{model}' is invalid or unsupported.", "", ""},
    {400, "balance", "", "", kDeepSeekBalance},
};

struct OpenAiStyleRelay {
  std::string_view name;               // in the log line "<name> Error: <failure>"
  std::vector<std::string_view> keys;  // the first one set, trimmed
  std::string_view missing_key;        // the answer without one
  std::string_view default_model;
  std::string (*base)();
  std::string_view FailureRow::*failures;  // its column of kFailures
  // Its entry in the service status ("": none), and the note a failure
  // leaves there, from the status and the answer's message.
  std::string_view health;
  std::string (*health_note)(int status, const std::string& message);
  bool provider_code;  // the provider's error code rides along in the answer
};

// The match is case-sensitive; callers that want any case pass the text through lower first, with
// a lower-case needle.
bool contains(const std::string& text, std::string_view needle) {
  return text.find(needle) != std::string::npos;
}

const OpenAiStyleRelay kOpenAi{
    "OpenAI",
    {"Open_Ai_Key"},
    "Missing Open_Ai_Key in server environment.",
    "gpt-4o-mini",
    settings::openai_base,
    &FailureRow::openai,
    "OpenAI",
    [](int status, const std::string& message) {
      return status == 429 || status == 402 ? std::string("Billing Exhausted") : message;
    },
    true,
};

const OpenAiStyleRelay kCopilot{
    "GPT MINI",
    {"Open_Ai_Key"},
    "Missing Open_Ai_Key in server environment.",
    "gpt-4o-mini",
    settings::openai_base,
    &FailureRow::copilot,
    "",
    nullptr,
    false,
};

const OpenAiStyleRelay kDeepSeek{
    "DeepSeek",
    {"Deepseek_API_Key", "DEEPSEEK_API_KEY", "DeepSeek_API_Key"},
    "Missing Deepseek_API_Key in server environment.",
    "deepseek-chat",
    settings::deepseek_base,
    &FailureRow::deepseek,
    "DeepSeek",
    [](int, const std::string& message) {
      return contains(message, "Insufficient Balance") ? std::string("Balance Insufficient")
                                                       : message;
    },
    true,
};

// The answer's message for a failure: the relay's row of the table, or the
// provider's own.
std::string failure_message(const OpenAiStyleRelay& relay, int status,
                            const std::string& provider_message, const std::string& model) {
  for (const auto& row : kFailures) {
    const std::string_view text = row.*relay.failures;
    if (text.empty() || row.status != status) continue;
    if (!row.word.empty() && !contains(core::ascii_lower(provider_message), row.word)) continue;
    std::string message(text);
    if (const auto at = message.find("{model}"); at != std::string::npos)
      message.replace(at, 7, model);
    return message;
  }
  return provider_message;
}

net::awaitable<ApiResponse> relay_chat(const OpenAiStyleRelay& relay, ApiRequest& request,
                                       ServiceContext& context) {
  std::optional<std::string> key;
  for (const auto name : relay.keys)
    if ((key = core::env_value(name))) break;
  if (key) key = trimmed(*key);
  if (!key || key->empty())
    co_return ApiResponse::json(401, {{"error", std::string(relay.missing_key)}});
  const auto model = text_or(request.body, "model", relay.default_model);
  const auto* given = field(request.body, "messages");
  const auto messages = given ? *given : nlohmann::json();
  // GCC 12 mishandles temporaries inside co_await expressions: name them first.
  const ChatEndpoint endpoint{relay.base(), *key, {}};
  auto outcome = co_await chat_completion(context.http, endpoint, model, messages, request.events);
  const std::string health(relay.health);
  if (outcome) {
    if (!health.empty()) context.status.set(health, "healthy");
    co_return ApiResponse::json(200, text_answer(*outcome));
  }

  const auto& error = outcome.error();
  spdlog::error("{} Error: {}", relay.name, error.describe());
  const int status = safe_status(error.status ? nlohmann::json(*error.status) : nlohmann::json());
  const auto message = failure_message(relay, status, error.message, model);
  if (!health.empty()) context.status.set(health, "down", relay.health_note(status, message));
  co_return ApiResponse::json(status, relay.provider_code ? error_answer(message, error.code)
                                                          : nlohmann::json{{"error", message}});
}

}  // namespace

net::awaitable<ApiResponse> openai_chat(ApiRequest& request, ServiceContext& context) {
  return relay_chat(kOpenAi, request, context);
}

net::awaitable<ApiResponse> copilot_chat(ApiRequest& request, ServiceContext& context) {
  return relay_chat(kCopilot, request, context);
}

net::awaitable<ApiResponse> deepseek_chat(ApiRequest& request, ServiceContext& context) {
  return relay_chat(kDeepSeek, request, context);
}

}  // namespace glimmet::server
