// OpenAI, Copilot (OpenAI's small model under its own name) and DeepSeek:
// one chat completion each, differing in keys, defaults and error texts.
#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/env.hpp"
#include "core/text.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/relays/chat_completion.hpp"
#include "server/relays/chat_relays.hpp"

namespace glimmet::server {
namespace {

bool contains(const std::string& text, std::string_view needle) {
  return text.find(needle) != std::string::npos;
}

int answer_status(const ProviderError& error) {
  return safe_status(error.status ? nlohmann::json(*error.status) : nlohmann::json());
}

}  // namespace

net::awaitable<ApiResponse> openai_chat(ApiRequest& request, ServiceContext& context) {
  const auto key = core::env_trimmed("Open_Ai_Key");
  if (!key)
    co_return ApiResponse::json(401, {{"error", "Missing Open_Ai_Key in server environment."}});
  const auto model = text_or(request.body, "model", "gpt-4o-mini");
  const auto* given = field(request.body, "messages");
  const auto messages = given ? *given : nlohmann::json();
  // GCC 12 mishandles temporaries inside co_await expressions: name them first.
  const ChatEndpoint endpoint{settings::openai_base(), *key, {}};
  auto outcome = co_await chat_completion(context.http, endpoint, model, messages);
  if (outcome) {
    context.status.set("OpenAI", "healthy");
    co_return ApiResponse::json(200, text_answer(*outcome));
  }
  const auto& error = outcome.error();
  spdlog::error("OpenAI Error: {}", error.describe());
  const int status = answer_status(error);
  auto message = error.message;
  if (status == 401) {
    message = "Invalid Open_Ai_Key. Please double-check your OpenAI API Key.";
  } else if (status == 429 || status == 402) {
    message =
        "Billing quota exceeded or rate limit hit on OpenAI. Please recharge your OpenAI credits.";
  } else if (status == 400 && contains(core::ascii_lower(message), "model")) {
    message = "The requested model '" + model + "' is invalid or unsupported.";
  }
  context.status.set("OpenAI", "down",
                     status == 429 || status == 402 ? std::string("Billing Exhausted") : message);
  co_return ApiResponse::json(status, error_answer(message, error.code));
}

net::awaitable<ApiResponse> copilot_chat(ApiRequest& request, ServiceContext& context) {
  const auto key = core::env_trimmed("Open_Ai_Key");
  if (!key)
    co_return ApiResponse::json(401, {{"error", "Missing Open_Ai_Key in server environment."}});
  const auto model = text_or(request.body, "model", "gpt-4o-mini");
  const auto* given = field(request.body, "messages");
  const auto messages = given ? *given : nlohmann::json();
  // GCC 12 mishandles temporaries inside co_await expressions: name them first.
  const ChatEndpoint endpoint{settings::openai_base(), *key, {}};
  auto outcome = co_await chat_completion(context.http, endpoint, model, messages);
  if (outcome) co_return ApiResponse::json(200, text_answer(*outcome));

  const auto& error = outcome.error();
  spdlog::error("GPT MINI Error: {}", error.describe());
  const int status = answer_status(error);
  auto message = error.message;
  if (status == 401) {
    message = "Invalid Open_Ai_Key for GPT MINI/OpenAI. Please check your OpenAI API Key.";
  } else if (status == 429 || status == 402) {
    message = "Rate limit or billing quota exceeded on OpenAI for GPT MINI.";
  }
  co_return ApiResponse::json(status, {{"error", message}});
}

net::awaitable<ApiResponse> deepseek_chat(ApiRequest& request, ServiceContext& context) {
  auto key = core::first_env({"Deepseek_API_Key", "DEEPSEEK_API_KEY", "DeepSeek_API_Key"});
  if (key) key = trimmed(*key);
  if (!key || key->empty())
    co_return ApiResponse::json(401,
                                {{"error", "Missing Deepseek_API_Key in server environment."}});
  const auto model = text_or(request.body, "model", "deepseek-chat");
  const auto* given = field(request.body, "messages");
  const auto messages = given ? *given : nlohmann::json();
  // GCC 12 mishandles temporaries inside co_await expressions: name them first.
  const ChatEndpoint endpoint{settings::deepseek_base(), *key, {}};
  auto outcome = co_await chat_completion(context.http, endpoint, model, messages);
  if (outcome) {
    context.status.set("DeepSeek", "healthy");
    co_return ApiResponse::json(200, text_answer(*outcome));
  }
  const auto& error = outcome.error();
  spdlog::error("DeepSeek Error: {}", error.describe());
  const int status = answer_status(error);
  const bool balance_hint = status == 400 && contains(core::ascii_lower(error.message), "balance");
  auto message = error.message;
  if (status == 401) {
    message = "Invalid Deepseek_API_Key or unauthorized access.";
  } else if (status == 402 || balance_hint) {
    message = "Insufficient Balance in your DeepSeek account. Please recharge.";
  } else if (status == 429) {
    message = "Rate limit or quota exceeded on DeepSeek API.";
  }
  const bool no_balance =
      status == 402 || balance_hint || contains(message, "Insufficient Balance");
  context.status.set("DeepSeek", "down",
                     no_balance ? std::string("Balance Insufficient") : message);
  co_return ApiResponse::json(status, error_answer(message, error.code));
}

}  // namespace glimmet::server
