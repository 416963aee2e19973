// Llama through OpenRouter (preferred) or Groq, with a request trace that
// tells where a failing call came from. The trace is masked before it is
// written: it must never carry a key.
#include <spdlog/spdlog.h>

#include "core/env.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/secret_mask.hpp"
#include "server/common/settings.hpp"
#include "server/frame/timestamp.hpp"
#include "server/relays/chat_completion.hpp"
#include "server/relays/chat_relays.hpp"

namespace glimmet::server {
namespace {

constexpr const char* kMissingKey = "Missing Llama_API_Key or GROQ_API_KEY in server environment.";
// The mobile shell adds this to its web view's user agent.
constexpr std::string_view kMobileShellMarker = "GlimmetDenApp";
// Compared with the whole X-Requested-With header, in which Android web views send their app's
// package name.
constexpr std::string_view kMobileShellPackage = "dad.avadaviravede";

// The chosen key, the variable it came from, and the backend it belongs to. The defaults describe
// the case where no key is set.
struct LlamaKey {
  std::string value;
  std::string source = "None";
  bool openrouter = false;
};

// OpenRouter wins when both kinds are set. The flag then decides the base URL, the model, the
// extra headers and the error wording, while a key from any of the other three variables is
// treated as a Groq key.
LlamaKey choose_key() {
  if (auto key = core::env_trimmed("OPENROUTER_API_KEY"))
    return {std::move(*key), "OPENROUTER_API_KEY", true};
  for (const char* name : {"GROQ_API_KEY", "LLAMA_API_Key", "Llama_API_Key"})
    if (auto key = core::env_trimmed(name)) return {std::move(*key), name, false};
  return {};
}

std::string header_or_na(const Header& head, std::string_view name) {
  const auto it = head.find(name);
  return it == head.end() ? "N/A" : std::string(it->value());
}

// A guess for the trace, where one matching sign is enough. A desktop browser on a page served
// from localhost is therefore reported as "Android APK" too.
std::string detect_platform(const Header& head) {
  const auto agent = header_or_na(head, "User-Agent");
  const auto origin = header_or_na(head, "Origin");
  const bool mobile = agent.find("Android") != std::string::npos ||
                      agent.find(kMobileShellMarker) != std::string::npos ||
                      head["X-Requested-With"] == kMobileShellPackage ||
                      origin.find("localhost") != std::string::npos;
  return mobile ? "Android APK" : "Browser";
}

// Writes the part of the trace known before the call. The key's value is only tested for being
// empty and is not added; just its source is named.
std::string trace_head(const ApiRequest& request, const LlamaKey& key, const std::string& base) {
  const std::string rule(20, '=');
  std::string trace = rule + "\nLLAMA REQUEST TRACE\n" + rule + "\n\n";
  trace += "Timestamp: " + iso8601_now() + "\n";
  trace += "Origin: " + header_or_na(request.header, "Origin") + "\n";
  trace += "User-Agent: " + header_or_na(request.header, "User-Agent") + "\n";
  trace += "Detected Platform: " + detect_platform(request.header) + "\n";
  trace += "Requested URL: " + std::string(request.target()) + "\n";
  trace += "Host: " + header_or_na(request.header, "Host") + "\n";
  trace += "Did this request reach /api/llama/chat? YES\n\n";
  trace +=
      "Selected API key source: " + (key.value.empty() ? std::string("None found") : key.source) +
      "\n";
  trace += "Selected backend URL: " + base + "\n\n";
  trace += std::string("Attempting Groq request? ") + (key.value.empty() ? "NO" : "YES") + "\n";
  return trace;
}

}  // namespace

net::awaitable<ApiResponse> llama_chat(ApiRequest& request, ServiceContext& context) {
  const auto key = choose_key();
  const auto base = key.openrouter ? settings::openrouter_base() : settings::groq_base();
  // The trace grows as the request proceeds and is logged in one piece on each of the return paths
  // below, so lines of parallel requests do not mix. Each of them passes it through mask_secrets
  // first, and a new return path must do the same.
  auto trace = trace_head(request, key, base);

  if (key.value.empty()) {
    trace += "If NO:\nExplain exactly why: ";
    trace += kMissingKey;
    spdlog::info("{}", mask_secrets(trace));
    co_return ApiResponse::json(401, {{"error", kMissingKey}});
  }

  // The backend alone fixes the model; a "model" field in the request is not read.
  const std::string model = key.openrouter ? "meta-llama/llama-4-scout" : "llama-3.3-70b-versatile";
  ChatEndpoint endpoint{base, key.value, {}};
  // Only OpenRouter gets these two headers, which identify the calling app to it. Groq calls go
  // out with no extra headers.
  if (key.openrouter)
    endpoint.extra_headers = {{"HTTP-Referer", settings::public_web_address()},
                              {"X-Title", "GlimmetDen"}};
  const auto* given = field(request.body, "messages");
  // Without a list this is null, and chat_completion then sends no messages field.
  const auto messages = given ? *given : nlohmann::json();
  auto outcome = co_await chat_completion(context.http, endpoint, model, messages, request.events);
  if (outcome) {
    trace +=
        "HTTP Status returned by Groq: 200 OK\nComplete response received successfully. No "
        "errors.";
    spdlog::info("{}", mask_secrets(trace));
    context.status.set("Llama", "healthy");
    co_return ApiResponse::json(200, text_answer(*outcome));
  }

  const auto& error = outcome.error();
  // The status answered to the caller. The trace fields below keep the provider's own status, or
  // null when the call failed without one.
  const int status = safe_status(error.status ? nlohmann::json(*error.status) : nlohmann::json());
  nlohmann::ordered_json fields = {
      {"status", error.status ? nlohmann::json(*error.status) : nlohmann::json()},
      {"statusText", error.status_text},
      {"message", error.message},
      {"code", error.code},
      {"error", error.body}};
  // The raw error body may repeat parts of the request, which is why masking is applied to the
  // finished trace and not to its pieces. Invalid UTF-8 is replaced so that dump does not throw.
  trace += "HTTP Status returned by Groq: " + std::to_string(status) +
           "\n\nComplete raw error body returned by Groq (without exposing API keys):\n" +
           fields.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  spdlog::info("{}", mask_secrets(trace));
  spdlog::error("Llama Error: {}", error.describe());

  auto message = error.message;
  // A lowercase copy used only for the search below, so "Model not found" matches as well, while
  // the message itself keeps its case. The cast to unsigned char is needed because tolower is
  // undefined for negative values.
  std::string lowered = message;
  for (auto& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (status == 401) {
    message = key.openrouter ? "Invalid Llama_API_Key (OpenRouter API Key)."
                             : "Invalid GROQ_API_KEY or Llama_API_Key (Groq API Key).";
  } else if (status == 429) {
    message = key.openrouter ? "Rate limit or quota exceeded on OpenRouter."
                             : "Rate limit or quota exceeded on Groq.";
  } else if (status == 400 && lowered.find("model") != std::string::npos) {
    // Applies only to a 400 that mentions a model. Other failures outside 401 and 429 keep the
    // provider's message.
    message = "The model '" + model + "' is not supported on this endpoint.";
  }
  context.status.set("Llama", "down", message);
  // The provider's code goes along even when the message was replaced, and error_answer omits it
  // when null.
  co_return ApiResponse::json(status, error_answer(message, error.code));
}

}  // namespace glimmet::server
