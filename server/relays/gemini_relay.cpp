// Gemini chat: model mapping, key checks, the relay's own trace in gemini.log,
// and detailed error answers that say what Google returned.
#include <spdlog/spdlog.h>

#include "core/env.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/relays/chat_relays.hpp"
#include "server/relays/gemini_client.hpp"

namespace glimmet::server {
namespace {

// The model to call, and whether the requested name also asks for high-level thinking.
struct MappedModel {
  std::string model;
  bool thinking = false;
};

// Translates a fixed set of names and picks the default for an empty one: "gemini-pro" becomes
// "gemini-3.1-pro-preview", and "gemini-thinking" becomes the same model with thinking on.
MappedModel map_model(const std::string& requested) {
  if (requested.empty() || requested == "gemini-2.0-flash-lite" || requested == "gemini-flash-lite")
    return {"gemini-3.5-flash"};
  if (requested == "gemini-2.0-flash" || requested == "gemini-pro")
    return {"gemini-3.1-pro-preview"};
  if (requested == "gemini-2.0-flash-thinking" || requested == "gemini-thinking")
    return {"gemini-3.1-pro-preview", true};
  // Names not listed above go to the API unchanged.
  return {requested};
}

// The source is the variable's name. It is what the log shows in place of the key itself.
struct GeminiKey {
  std::string value;
  std::string source;
};

// The first variable that is set wins, even if its value then fails usable(); the second is not
// tried in that case. With neither set, the empty value is refused by usable().
GeminiKey chat_key() {
  for (const char* name : {"GEMINI_API_KEY", "BUNDLE_GEMINI_API_KEY"})
    if (auto raw = core::env_value(name)) return {trimmed(*raw), name};
  return {};
}

// The length test alone would catch "null" and "undefined" (9 characters). The two longer
// placeholders, of 17 and 13 characters, pass it and need their own comparisons.
bool usable(const std::string& key) {
  return !(key.empty() || key == "undefined" || key == "null" || key == "MY_GEMINI_API_KEY" ||
           key == "YOUR_KEY_HERE" || key.size() < 10);
}

// Caller-chosen words that go into log lines: one line, bounded.
std::string loggable(const std::string& text) {
  std::string out;
  // The cast matters where char is signed: bytes of 0x80 and above would be negative, count as
  // below 0x20 and turn into spaces, which would destroy non-ASCII names. A newline does become a
  // space, so a value cannot start a second log line.
  for (char c : text.substr(0, 80))
    out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  return out;
}

struct ErrorDetails {
  nlohmann::json code;
  std::string status;
  std::string message;
  nlohmann::json raw;
};

// Gives {"code": 400} for {"error": {"code": 400}}, but the whole object when "error" is absent or
// only a string. The result refers into the argument, which has to outlive it.
const nlohmann::json& member_or_self(const nlohmann::json& object) {
  const auto* inner = field(object, "error");
  return inner && inner->is_object() ? *inner : object;
}

// Fills each detail from the best source at hand: first the provider's body, then what the call
// itself recorded, then a fallback. The caller thus gets a code, a status text and a raw body even
// when the provider sent no body.
ErrorDetails details_of(const ProviderError& error, int answer_status) {
  ErrorDetails details;
  const auto& body = error.body;
  if (body.is_object() &&
      (body.contains("error") || body.contains("code") || body.contains("status"))) {
    const auto& source = member_or_self(body);
    // The raw detail keeps the whole body including its "error" wrapper, while the other details
    // come from inside it.
    details.raw = body;
    if (const auto* code = field(source, "code")) details.code = *code;
    details.status = string_field(source, "status").value_or("");
    details.message = string_field(source, "message").value_or("");
  } else if (!body.is_null()) {
    details.raw = body;
  }
  // These fallbacks run after the body was read, so they only fill gaps. For a failure with no
  // body and no HTTP status, the code becomes answer_status.
  if (details.code.is_null()) details.code = error.status ? *error.status : answer_status;
  if (details.status.empty())
    details.status = error.status_text.empty() ? "UNKNOWN_ERROR_STATUS" : error.status_text;
  if (details.message.empty()) details.message = error.message;
  if (details.raw.is_null())
    details.raw = {{"message", error.message},
                   {"status", error.status ? nlohmann::json(*error.status) : nlohmann::json()}};
  return details;
}

// A code inside the body takes precedence over the HTTP status. It is handed on as JSON because a
// body may hold any type there.
int gemini_answer_status(const ProviderError& error) {
  const auto& source = member_or_self(error.body);
  if (const auto* code = field(source, "code")) return safe_status(*code);
  return safe_status(error.status ? nlohmann::json(*error.status) : nlohmann::json());
}

}  // namespace

net::awaitable<ApiResponse> gemini_chat(ApiRequest& request, ServiceContext& context) {
  const auto mapped = map_model(string_field(request.body, "model").value_or(""));
  const auto* contents = field(request.body, "contents");
  // Only reported in the failure answer, and does not stop the request. Contents given as a string
  // count as false here, yet request_body wraps them as a user turn.
  const bool passed_validation = contents && contents->is_array() && !contents->empty();
  nlohmann::json config = nlohmann::json::object();
  if (const auto* given = field(request.body, "config"); given && given->is_object())
    config = *given;
  // A thinkingConfig from the caller wins over the one implied by the model name.
  if (mapped.thinking && !config.contains("thinkingConfig"))
    config["thinkingConfig"] = {{"thinkingLevel", "HIGH"}};

  const auto key = chat_key();
  if (!usable(key.value)) {
    co_return ApiResponse::json(
        401, {{"error",
               "Missing valid GEMINI_API_KEY in server environment. Please find your "
               "key at " +
                   settings::gemini_key_console() +
                   " and add it to 'Settings > Secrets' as GEMINI_API_KEY."}});
  }

  const auto request_id = loggable(string_field(request.body, "requestId").value_or(""));
  const auto persona = loggable(string_field(request.body, "persona").value_or(""));
  // Put before every trace line, so the lines of requests running at the same time can be told
  // apart in the shared log. It is empty when the caller sent no id.
  const std::string prefix = request_id.empty() ? "" : "[" + request_id + "] ";
  auto& log = context.gemini_log;
  log.write(prefix + "┌── START GEMINI PROXY ROUTE ──");
  log.write(prefix + "│ Request ID: " + (request_id.empty() ? "N/A" : request_id));
  log.write(prefix + "│ Persona:    " + (persona.empty() ? "N/A" : persona));
  log.write(prefix + "│ Model:      " + mapped.model);
  log.write(prefix + "└───");
  log.write(prefix + "[Attempt 1/1] Primary Key (" + key.source + ")...");

  const auto body = gemini::request_body(contents ? *contents : nlohmann::json(), config);
  // Both calls give one reply object, so reply_text serves streamed and whole replies alike.
  auto calling = request.events
                     ? gemini::stream_generate_content(context.http, key.value, mapped.model, body,
                                                       *request.events)
                     : gemini::generate_content(context.http, key.value, mapped.model, body);
  auto outcome = co_await std::move(calling);
  if (outcome) {
    log.write(prefix + "  -> Status: 200 (Success)");
    log.write(prefix + "Execution Status: Done");
    log.write(prefix + "Winning key: " + key.source);
    context.status.set("Gemini Flash", "healthy");
    auto answer = nlohmann::json::object();
    // A reply without text parts is still a 200, with {} as its body.
    if (auto text = gemini::reply_text(*outcome)) answer["text"] = std::move(*text);
    co_return ApiResponse::json(200, answer);
  }

  const auto& error = outcome.error();
  // Two statuses are in play from here: this one is the provider's HTTP status for the logs, with
  // 500 standing in when there was none, and the one from gemini_answer_status is what the caller
  // receives.
  const int provider_status = error.status.value_or(500);
  log.write(prefix + (provider_status == 429
                          ? std::string("  -> Status: 429 (Quota Exceeded)")
                          : "  -> Status: " + std::to_string(provider_status) + " (Failed)"));
  const auto url = gemini::endpoint_url(mapped.model);
  const int status = gemini_answer_status(error);
  const auto details = details_of(error, status);
  spdlog::error(
      "\n=== GOOGLE GEMINI DIAGNOSTICS ===\nEndpoint being called (Proxy): POST /api/gemini/chat\n"
      "SDK package and version: {}\nHTTP request URL (without exposing key): {}\n"
      "HTTP status returned by Google: {}\nResponse body returned by Google:\n{}\n{}",
      gemini::kClientName, url, provider_status,
      details.raw.dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
      std::string(66, '='));
  log.write(prefix + "Execution Status: Exhausted.");
  log.write(prefix + "[Gemini Proxy] The configured API key has failed.");
  context.status.set("Gemini Flash", "down", std::string("Google API Error"));

  // An ordered object keeps the fields in the order written here, where plain nlohmann::json would
  // sort them by name.
  nlohmann::ordered_json fields = {
      {"httpStatusCode", status},
      {"googleErrorCode", details.code},
      {"googleErrorStatus", details.status},
      {"googleErrorMessage", details.message},
      {"fullRawJsonErrorBody", details.raw},
      {"model", mapped.model},
      {"endpointUrl", url},
      {"sdkVersion", gemini::kClientName},
      {"passedValidation", passed_validation},
  };
  auto answer = nlohmann::ordered_json::object();
  // The details appear twice: as indented text inside "error" for a reader, and below as separate
  // fields for a program. Assigning "error" first puts it at the head of the answer.
  answer["error"] =
      "Google API Error:\n" + fields.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  for (auto& [name, value] : fields.items()) answer[name] = value;
  ApiResponse response;
  response.status = status;
  // Serialized here to keep the field order and to replace invalid UTF-8 from the provider's body,
  // on which a default dump would throw.
  response.body = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  co_return response;
}

}  // namespace glimmet::server
