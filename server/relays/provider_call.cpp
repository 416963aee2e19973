/*
 * Turns a payload into one POST and sorts what comes back into a JSON object or a ProviderError.
 * Serialized text goes from post_json to post_json_text, which fails in three ways: no answer, a
 * non-2xx status, or a 2xx body that is not an object. The builders for provider-sent errors share
 * read_error_body, which reads error.body, so the body has to be stored before it is called. What
 * it leaves without a message then gets a fallback.
 */
#include "server/relays/provider_call.hpp"

#include "server/common/secret_mask.hpp"
#include "server/common/settings.hpp"

namespace glimmet::server {
namespace {

// Text that does not parse is kept as a JSON string, so an HTML error page still reaches the log,
// while read_error_body finds no fields in it.
nlohmann::json parse_or_text(const std::string& text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return text;
  return parsed;
}

// A "message" that is null or a number gives "" here, where get<std::string>() would throw; the
// empty result then triggers the callers' fallback text.
std::string string_or_empty(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return {};
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Status 429, message "Slow down" and body {"a":1} give `429 Slow down {"a":1}`. Masking comes
// last, so the message and the body both pass through it.
std::string ProviderError::describe() const {
  std::string text = status ? std::to_string(*status) : std::string("no answer");
  text += " " + message;
  if (!body.is_null())
    text += " " + body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return mask_secrets(text);
}

namespace {

// The message and code as each dialect puts them in an error body.
void read_error_body(ProviderError& error, ErrorDialect dialect) {
  // `inner` will point into this body, so error.body must not be reassigned while the message and
  // code are being filled.
  const auto& body = error.body;
  const nlohmann::json* inner = nullptr;
  if (body.is_object()) {
    const auto it = body.find("error");
    if (it != body.end()) inner = &*it;
  }
  if (inner && inner->is_object()) {
    error.message = string_or_empty(*inner, "message");
    // For anthropic, {"error":{"type":"overloaded_error"}} gives the code "overloaded_error". The
    // value stays JSON, so a numeric code remains a number.
    const auto code = inner->find(dialect == ErrorDialect::anthropic ? "type" : "code");
    if (code != inner->end()) error.code = *code;
  } else if (inner && inner->is_string()) {
    // xAI: {"code": "...", "error": "..."}
    error.message = inner->get<std::string>();
    if (body.contains("code")) error.code = body["code"];
  } else if (body.is_object()) {
    error.message = string_or_empty(body, "message");
  }
}

}  // namespace

ProviderError error_from_answer(const net::HttpResponse& answer, ErrorDialect dialect) {
  ProviderError error;
  error.status = answer.status;
  error.status_text = answer.reason;
  error.body = answer.body.empty() ? nlohmann::json() : parse_or_text(answer.body);
  read_error_body(error, dialect);
  // A 502 with the unparsable body "Bad Gateway" reads "502 status code: Bad Gateway"; a 503 with
  // nothing in it reads "503 status code (no body)".
  if (error.message.empty())
    error.message = std::to_string(answer.status) + " status code" +
                    (answer.body.empty() ? " (no body)" : ": " + answer.body.substr(0, 200));
  return error;
}

ProviderError error_from_body(nlohmann::json body, ErrorDialect dialect) {
  ProviderError error;
  error.body = std::move(body);
  read_error_body(error, dialect);
  if (error.message.empty()) error.message = "The provider's stream ended with an error.";
  return error;
}

ProviderError transport_failure(const net::HttpError& failure) {
  ProviderError error;
  error.message = failure.kind == net::HttpErrorKind::timeout
                      ? "Request timed out."
                      : "Connection error: " + failure.message;
  return error;
}

net::HttpRequest provider_request(std::string url, net::Headers headers, std::string payload,
                                  std::string_view accept) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = std::move(headers);
  // Appended after the caller's headers without replacing any, so those should not bring their own
  // Content-Type or Accept.
  request.headers.emplace_back("Content-Type", "application/json");
  request.headers.emplace_back("Accept", std::string(accept));
  request.body = std::move(payload);
  request.timeout = settings::provider_timeout();
  return request;
}

net::awaitable<ProviderOutcome> post_json(net::HttpClient& http, std::string url,
                                          net::Headers headers, const nlohmann::json& payload,
                                          ErrorDialect dialect) {
  auto text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto pending = post_json_text(http, std::move(url), std::move(headers), std::move(text), dialect);
  co_return co_await std::move(pending);
}

net::awaitable<ProviderOutcome> post_json_text(net::HttpClient& http, std::string url,
                                               net::Headers headers, std::string payload,
                                               ErrorDialect dialect) {
  auto request =
      provider_request(std::move(url), std::move(headers), std::move(payload), "application/json");
  auto outcome = co_await http.send(std::move(request));
  if (!outcome) co_return core::Failure{transport_failure(outcome.error())};
  const auto& answer = *outcome;
  if (!answer.success()) co_return core::Failure{error_from_answer(answer, dialect)};

  auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
  // Valid JSON such as [1,2] fails here too. The status stays unset, so a relay does not take the
  // 2xx for the failure's status.
  if (parsed.is_discarded() || !parsed.is_object()) {
    ProviderError error;
    error.status_text = answer.reason;
    error.message = "The provider's answer is not a JSON object.";
    error.body = answer.body.substr(0, 500);
    co_return core::Failure{std::move(error)};
  }
  co_return std::move(parsed);
}

}  // namespace glimmet::server
