/*
 * Turns a feedback record into a plain-text mail and sends it when the endpoint is called. The
 * handler builds the subject and body from the request, hands the blocking send to a worker and
 * suspends until it returns. An optional string carries the outcome back: empty means sent, a
 * value is the reason for the failure.
 */
#include "server/mail/feedback.hpp"

#include <spdlog/spdlog.h>

#include "core/env.hpp"
#include "server/common/json_fields.hpp"

namespace glimmet::server {
namespace {

// A field as a script would print it: absent fields read "undefined".
std::string shown(const nlohmann::json& record, std::string_view name) {
  // Strings are returned without quotes and arrays as JSON, so 5 reads "5" and [1,2] reads
  // "[1,2]". The replace handler keeps dump() from throwing on invalid UTF-8 inside an array.
  const auto* value = field(record, name);
  if (!value) return "undefined";
  if (value->is_string()) return value->get<std::string>();
  if (value->is_object()) return "[object Object]";
  return value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
  text += "Message:\n" + shown(record, "message") + "\n      ";
  return text;
}

void add_feedback_endpoint(Router& router, std::shared_ptr<const MailTransport> transport,
                           std::shared_ptr<Workers> workers) {
  router.add("POST", "/api/feedback/email",
             [transport, workers](ApiRequest& request) -> net::awaitable<ApiResponse> {
               // mail lives in the coroutine frame, so the references the job holds stay valid
               // while the worker runs. With FEEDBACK_EMAIL unset the recipient is empty, and
               // send() reports that as a failure.
               MailMessage mail{
                   transport->sender(),
                   core::env_or("FEEDBACK_EMAIL", ""),
                   // The category is the caller's: header_value() keeps it on one line.
                   "🪲 Glimmet Den Feedback - " + shown(request.body, "category").substr(0, 200),
                   feedback_text(request.body),
               };
               const auto& sender = *transport;
               // Named, not a temporary: GCC 12 destroys temporaries of a
               // co_await expression twice.
               auto job = [&sender, &mail] { return sender.send(mail); };
               auto failure = co_await workers->run(std::move(job));
               if (failure) {
                 spdlog::error("Feedback email failed: {}", *failure);
                 co_return ApiResponse::json(
                     500, {{"success", false}, {"error", "Failed to send feedback email."}});
               }
               co_return ApiResponse::json(200, {{"success", true}});
             });
}

}  // namespace glimmet::server
