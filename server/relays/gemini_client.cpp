/*
 * Builds Gemini REST requests, sends them with the key in a header, and pulls the text out of
 * replies. A chat turn goes through request_body, then through generate_content or
 * stream_generate_content, and the resulting reply through reply_text. Callers that already hold
 * serialized JSON use generate_content_text instead. Nothing is kept between calls, so key, model
 * and body are passed in each time.
 */
#include "server/relays/gemini_client.hpp"

#include "core/env.hpp"
#include "core/net/url.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/relays/provider_stream.hpp"

namespace glimmet::server::gemini {
namespace {

// The options that stay at the top of the body. A name missing here and from is_client_only ends
// up under generationConfig, so a new top-level option has to be added to this list.
bool is_top_level(const std::string& name) {
  return name == "systemInstruction" || name == "tools" || name == "toolConfig" ||
         name == "safetySettings" || name == "cachedContent" || name == "labels";
}

// Options of the client library, not of the API.
bool is_client_only(const std::string& name) {
  return name == "httpOptions" || name == "abortSignal";
}

// Lets a system instruction be given as a plain string: "Be brief" becomes {"parts": [{"text": "Be
// brief"}]}. Other values pass through as they are.
nlohmann::json as_content(const nlohmann::json& value) {
  if (value.is_string()) return {{"parts", {{{"text", value}}}}};
  return value;
}

}  // namespace

std::string endpoint_url(const std::string& model) {
  return settings::gemini_base() + "/v1beta/models/" + net::url_encode(model) + ":generateContent";
}

// Sorts each config entry into one of three places. For example, {"temperature": 0.5, "tools":
// [...], "httpOptions": {...}} gives a top-level tools and generationConfig {"temperature": 0.5},
// and httpOptions is dropped.
nlohmann::json request_body(const nlohmann::json& contents, const nlohmann::json& config) {
  nlohmann::json body = nlohmann::json::object();
  if (contents.is_string()) {
    // A bare string is wrapped as a list holding a single user turn. Null contents leave the field
    // out altogether.
    body["contents"] = {{{"role", "user"}, {"parts", {{{"text", contents}}}}}};
  } else if (!contents.is_null()) {
    body["contents"] = contents;
  }
  nlohmann::json generation = nlohmann::json::object();
  if (config.is_object()) {
    for (const auto& [name, value] : config.items()) {
      if (is_client_only(name) || value.is_null()) continue;
      if (name == "systemInstruction") {
        body[name] = as_content(value);
      } else if (is_top_level(name)) {
        body[name] = value;
      } else {
        generation[name] = value;
      }
    }
  }
  // With no sampling settings the field is omitted rather than sent as an empty object.
  if (!generation.empty()) body["generationConfig"] = std::move(generation);
  return body;
}

// Reads the first candidate only. Parts "Hel", a thought, and "lo" give "Hello".
std::optional<std::string> reply_text(const nlohmann::json& reply) {
  const auto candidates = reply.find("candidates");
  if (candidates == reply.end() || !candidates->is_array() || candidates->empty())
    return std::nullopt;
  const auto* content = field((*candidates)[0], "content");
  const auto* parts = content ? field(*content, "parts") : nullptr;
  if (!parts || !parts->is_array()) return std::nullopt;
  // Stays nullopt until a part with text appears, so a reply with an empty text part yields "" and
  // not nullopt.
  std::optional<std::string> text;
  for (const auto& part : *parts) {
    const auto* thought = field(part, "thought");
    if (thought && thought->is_boolean() && thought->get<bool>()) continue;
    if (auto piece = string_field(part, "text")) text = text.value_or("") + *piece;
  }
  return text;
}

net::awaitable<Outcome> generate_content(net::HttpClient& http, const std::string& key,
                                         const std::string& model, const nlohmann::json& body) {
  // GCC 12 cannot hold a braced list of string literals in a coroutine frame.
  net::Headers headers;
  headers.emplace_back("x-goog-api-key", key);
  auto url = endpoint_url(model);
  co_return co_await post_json(http, std::move(url), std::move(headers), body,
                               ErrorDialect::openai);
}

net::awaitable<Outcome> stream_generate_content(net::HttpClient& http, const std::string& key,
                                                const std::string& model,
                                                const nlohmann::json& body, EventStream& caller) {
  net::Headers headers;
  headers.emplace_back("x-goog-api-key", key);
  // The model name can come from the caller, so it is encoded to remain a single path segment. The
  // alt=sse parameter asks for server-sent events.
  auto url = settings::gemini_base() + "/v1beta/models/" + net::url_encode(model) +
             ":streamGenerateContent?alt=sse";
  // Bytes that are not valid UTF-8 are replaced here, since dump throws on them by default.
  auto text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto streaming =
      stream_gemini_content(http, std::move(url), std::move(headers), std::move(text), caller);
  co_return co_await std::move(streaming);
}

net::awaitable<Outcome> generate_content_text(net::HttpClient& http, const std::string& key,
                                              const std::string& model, std::string body) {
  net::Headers headers;
  headers.emplace_back("x-goog-api-key", key);
  auto url = endpoint_url(model);
  auto pending = post_json_text(http, std::move(url), std::move(headers), std::move(body),
                                ErrorDialect::openai);
  co_return co_await std::move(pending);
}

// The second variable is read only when the first gives no value. A first variable holding the
// placeholder therefore yields nullopt, even if the second holds a real key.
std::optional<std::string> media_key() {
  auto raw = core::env_value("GEMINI_API_KEY");
  if (!raw) raw = core::env_value("BUNDLE_GEMINI_API_KEY");
  if (!raw) return std::nullopt;
  auto key = trimmed(*raw);
  if (key.empty() || key == "MY_GEMINI_API_KEY") return std::nullopt;
  return key;
}

std::string failure_message(const ProviderError& error) { return error.message; }

}  // namespace glimmet::server::gemini
