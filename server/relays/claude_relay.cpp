// Claude through the Anthropic Messages API: the first system message becomes
// the separate system prompt, other system messages are dropped.
#include <spdlog/spdlog.h>

#include "core/env.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/relays/chat_completion.hpp"
#include "server/relays/chat_relays.hpp"
#include "server/relays/provider_stream.hpp"

namespace glimmet::server {
namespace {

constexpr std::string_view kApiVersion = "2023-06-01";
constexpr std::string_view kBalanceMessage =
    "Insufficient Balance in Anthropic (Claude) account. Please recharge your credits.";

// The caller's message list in the shape the payload needs: one system value beside the remaining
// turns, which keep their order.
struct Conversation {
  nlohmann::json system;  // null when there is none
  nlohmann::json messages = nlohmann::json::array();
};

// nullopt when `messages` is not a list of records.
std::optional<Conversation> split_system(const nlohmann::json* messages) {
  // Any list entry that is not an object rejects the whole list, while an empty list is accepted
  // and gives an empty conversation. For example, system A, user U, system B becomes system A with
  // messages [U].
  if (!messages || !messages->is_array()) return std::nullopt;
  Conversation conversation;
  for (const auto& message : *messages) {
    if (!message.is_object()) return std::nullopt;
    const auto role = string_field(message, "role").value_or("");
    if (role != "system") {
      // A record without a role also lands here and goes on unchanged, so the provider decides
      // about it.
      conversation.messages.push_back(message);
    } else if (conversation.system.is_null() && message.contains("content")) {
      // Holds as long as system is still null, so a system message lacking content does not use up
      // the slot and a later one can fill it.
      conversation.system = message["content"];
    }
  }
  return conversation;
}

// Looks at the first content block only. A reply whose first block has another type gives the
// fixed sentence, even if a text block follows.
std::string reply_text(const nlohmann::json& reply) {
  const auto content = reply.find("content");
  if (content != reply.end() && content->is_array() && !content->empty()) {
    const auto& block = (*content)[0];
    // The default is a JSON null rather than a string, so a "type" of some other kind compares
    // unequal instead of throwing.
    if (block.is_object() && block.value("type", nlohmann::json()) == "text" &&
        block.contains("text") && block["text"].is_string())
      return block["text"].get<std::string>();
  }
  return "No text response";
}

}  // namespace

net::awaitable<ApiResponse> claude_chat(ApiRequest& request, ServiceContext& context) {
  auto key = core::first_env({"Claude_API_Key", "CLAUDE_API_KEY", "ANTHROPIC_API_KEY"});
  if (key) key = trimmed(*key);
  // A key made only of blanks is empty after trimming, so it is refused here before any request is
  // built.
  if (!key || key->empty())
    co_return ApiResponse::json(401, {{"error", "Missing Claude_API_Key in server environment."}});
  const auto model = text_or(request.body, "model", "claude-3-5-sonnet-latest");

  const auto conversation = split_system(field(request.body, "messages"));
  if (!conversation) {
    // The caller's mistake, not the provider's: the status entry stays as it is.
    spdlog::error("Claude Error: messages must be a list of message records");
    co_return ApiResponse::json(500, {{"error", "messages must be a list of message records."}});
  }

  nlohmann::json payload = {
      {"model", model}, {"max_tokens", 4096}, {"messages", conversation->messages}};
  // The field is left out entirely when there was no system message, instead of being sent as
  // null.
  if (!conversation->system.is_null()) payload["system"] = conversation->system;

  net::Headers headers;
  headers.emplace_back("x-api-key", *key);
  headers.emplace_back("anthropic-version", std::string(kApiVersion));
  auto url = settings::anthropic_base() + "/v1/messages";
  // Only one of the two calls is created. Both give the same outcome type, so everything below
  // handles streamed and whole replies alike.
  auto calling = request.events
                     ? stream_anthropic_message(context.http, std::move(url), std::move(headers),
                                                payload, *request.events)
                     : post_json(context.http, std::move(url), std::move(headers), payload,
                                 ErrorDialect::anthropic);
  auto outcome = co_await std::move(calling);
  if (outcome) {
    context.status.set("Claude", "healthy");
    co_return ApiResponse::json(200, {{"text", reply_text(*outcome)}});
  }

  const auto& error = outcome.error();
  spdlog::error("Claude Error: {}", error.describe());
  // A failure without a provider status is passed as JSON null. The branches below test the status
  // that safe_status returns, which is also the one answered.
  const int status = safe_status(error.status ? nlohmann::json(*error.status) : nlohmann::json());
  auto message = error.message;
  if (status == 401) {
    message = "Invalid Claude_API_Key. Please check your CLAUDE_API_KEY.";
  } else if (status == 429) {
    // The balance test reads the provider's own message and is case-sensitive: a 400 with "credit
    // balance is too low" matches, one with only "Balance" does not.
    message = "Rate limit or concurrency limit exceeded on Anthropic (Claude).";
  } else if (status == 402 ||
             (status == 400 && error.message.find("balance") != std::string::npos)) {
    message = std::string(kBalanceMessage);
  }
  // The status entry gets a short label for the balance case, while the caller still receives the
  // full sentence. The comparison relies on both places using kBalanceMessage.
  context.status.set("Claude", "down",
                     message == kBalanceMessage ? std::string("Balance Insufficient") : message);
  co_return ApiResponse::json(status, error_answer(message, error.code));
}

}  // namespace glimmet::server
