#include "server/mail/feedback.hpp"

#include <spdlog/spdlog.h>

#include "core/env.hpp"
#include "server/common/json_fields.hpp"

namespace glimmet::server {
namespace {

// The mail is a note to the team, not a copy of whatever was posted: each
// field is cut to a length no feedback form produces.
constexpr std::size_t kMaxFieldCharacters = 1'000;
constexpr std::size_t kMaxMessageCharacters = 20'000;

// The first `limit` characters of UTF-8 text, cut between characters.
std::string cut(std::string text, std::size_t limit, bool* was_cut = nullptr) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters++ == limit) {
      text.resize(i);
      if (was_cut) *was_cut = true;
      break;
    }
  }
  return text;
}

// A field as a script would print it: absent fields read "undefined".
std::string shown(const nlohmann::json& record, std::string_view name,
                  std::size_t limit = kMaxFieldCharacters, bool* was_cut = nullptr) {
  const auto* value = field(record, name);
  if (!value) return "undefined";
  if (value->is_string()) return cut(value->get<std::string>(), limit, was_cut);
  if (value->is_object()) return "[object Object]";
  return cut(value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), limit, was_cut);
}

// Follows JavaScript truthiness: "", 0, false and null are false, while "0", [] and {} are true.
bool truthy(const nlohmann::json* value) {
  if (!value || value->is_null()) return false;
  if (value->is_string()) return !value->get_ref<const std::string&>().empty();
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  return true;
}

}  // namespace

std::string feedback_text(const nlohmann::json& record) {
  const auto* email = field(record, "email");
  std::string text = "\nNew Glimmet Den Feedback\n\n";
  text += "Category: " + shown(record, "category") + "\n";
  text += "Rating: " + shown(record, "rating") + "\n";
  text += "Email: " + (truthy(email) ? shown(record, "email") : std::string("Not provided")) + "\n";
  text += "App Version: " + shown(record, "appVersion") + "\n";
  text += "Created At: " + shown(record, "createdAt") + "\n\n";
  bool message_cut = false;
  text += "Message:\n" + shown(record, "message", kMaxMessageCharacters, &message_cut) + "\n";
  if (message_cut) text += "[The message was cut at 20,000 characters.]\n";
  text += "      ";
  return text;
}

void add_feedback_endpoint(Router& router, std::shared_ptr<MailQueue> mail) {
  router.add("POST", "/api/feedback/email",
             [mail](ApiRequest& request) -> net::awaitable<ApiResponse> {
               MailMessage message{
                   mail->sender(),
                   core::env_or("FEEDBACK_EMAIL", ""),
                   // The category is the caller's: header_value() keeps it on one line.
                   "🪲 Glimmet Den Feedback - " + shown(request.body, "category", 200),
                   feedback_text(request.body),
               };
               auto pending = mail->send(std::move(message));
               auto failure = co_await std::move(pending);
               if (failure) {
                 spdlog::error("Feedback email failed: {}", *failure);
                 co_return ApiResponse::json(
                     500, {{"success", false}, {"error", "Failed to send feedback email."}});
               }
               co_return ApiResponse::json(200, {{"success", true}});
             });
}

}  // namespace glimmet::server
