#include "tests/fakes/ai_providers.hpp"

namespace glimmet::fakes {
using nlohmann::json;

namespace wire {

std::string openai_completion(const std::string& model, const std::optional<std::string>& content) {
  return json{
      {"id", "chatcmpl-fake"},
      {"object", "chat.completion"},
      {"created", 1767225600},
      {"model", model},
      {"choices",
       {{{"index", 0},
         {"message", {{"role", "assistant"}, {"content", content ? json(*content) : json()}}},
         {"finish_reason", "stop"}}}},
      {"usage", {{"prompt_tokens", 9}, {"completion_tokens", 12}, {"total_tokens", 21}}}}
      .dump();
}

std::string openai_error(const std::string& message, const std::string& type, const json& code) {
  return json{{"error", {{"message", message}, {"type", type}, {"param", nullptr}, {"code", code}}}}
      .dump();
}

std::string xai_error(const std::string& code, const std::string& message) {
  return json{{"code", code}, {"error", message}}.dump();
}

std::string gemini_reply(const std::string& text) {
  return json{{"candidates",
               {{{"content", {{"role", "model"}, {"parts", {{{"text", text}}}}}},
                 {"finishReason", "STOP"},
                 {"index", 0}}}},
              {"usageMetadata", {{"promptTokenCount", 8}, {"candidatesTokenCount", 5}}},
              {"modelVersion", "gemini-fake"}}
      .dump();
}

std::string gemini_error(int code, const std::string& status, const std::string& message) {
  return json{{"error", {{"code", code}, {"message", message}, {"status", status}}}}.dump(2);
}

std::string anthropic_message(const std::string& model, const std::string& text) {
  return json{{"id", "msg_fake"},
              {"type", "message"},
              {"role", "assistant"},
              {"model", model},
              {"content", {{{"type", "text"}, {"text", text}}}},
              {"stop_reason", "end_turn"},
              {"usage", {{"input_tokens", 10}, {"output_tokens", 5}}}}
      .dump();
}

std::string anthropic_error(const std::string& type, const std::string& message) {
  return json{{"type", "error"}, {"error", {{"type", type}, {"message", message}}}}.dump();
}

}  // namespace wire

void Script::push(FakeResponse response) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(response));
}

std::optional<FakeResponse> Script::next() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  auto response = std::move(queue_.front());
  queue_.pop_front();
  return response;
}

namespace {

std::vector<json> bodies_of(const FakeServer& server) {
  std::vector<json> bodies;
  for (const auto& request : server.requests())
    bodies.push_back(json::parse(request.body, nullptr, false));
  return bodies;
}

FakeResponse with_delay(FakeResponse response, const Script& script) {
  response.delay = script.delay();
  return response;
}

}  // namespace

FakeChatCompletions::FakeChatCompletions(std::string base_path, std::string key)
    : ScriptedFake(std::move(key)), base_path_(std::move(base_path)) {
  server_.route("POST", base_path_ + "/chat/completions", [this](const FakeRequest& request) {
    if (request.header("Authorization") != "Bearer " + key_) {
      return FakeResponse::json(
          401, wire::openai_error("Incorrect API key provided: " +
                                      std::string(request.header("Authorization")).substr(7, 6) +
                                      "****. You can find your API key at "
                                      "https://platform.openai.com/account/api-keys.",
                                  "invalid_request_error", "invalid_api_key"));
    }
    if (auto scripted = script_.next()) return with_delay(std::move(*scripted), script_);
    const auto body = json::parse(request.body, nullptr, false);
    const auto model = body.is_object() ? body.value("model", "") : "";
    return with_delay(
        FakeResponse::json(200, wire::openai_completion(model, "Reply from " + model)), script_);
  });
}

std::vector<json> FakeChatCompletions::bodies() const { return bodies_of(server_); }

FakeGemini::FakeGemini(std::string key) : ScriptedFake(std::move(key)) {
  server_.route_prefix("POST", "/v1beta/models/", [this](const FakeRequest& request) {
    if (!request.path.ends_with(":generateContent"))
      return FakeResponse::json(404, wire::gemini_error(404, "NOT_FOUND", "Not found"));
    if (request.header("x-goog-api-key") != key_) {
      return FakeResponse::json(
          400, wire::gemini_error(400, "INVALID_ARGUMENT",
                                  "API key not valid. Please pass a valid API key."));
    }
    if (auto scripted = script_.next()) return with_delay(std::move(*scripted), script_);
    return with_delay(FakeResponse::json(200, wire::gemini_reply("Hello from Gemini")), script_);
  });
}

std::vector<json> FakeGemini::bodies() const { return bodies_of(server_); }

std::vector<std::string> FakeGemini::models() const {
  std::vector<std::string> models;
  constexpr std::string_view kPrefix = "/v1beta/models/";
  for (const auto& request : server_.requests()) {
    auto model = request.path.substr(kPrefix.size());
    models.push_back(model.substr(0, model.rfind(':')));
  }
  return models;
}

FakeAnthropic::FakeAnthropic(std::string key) : ScriptedFake(std::move(key)) {
  server_.route("POST", "/v1/messages", [this](const FakeRequest& request) {
    if (request.header("anthropic-version").empty())
      return FakeResponse::json(
          400,
          wire::anthropic_error("invalid_request_error", "anthropic-version: header is required"));
    if (request.header("x-api-key") != key_)
      return FakeResponse::json(401,
                                wire::anthropic_error("authentication_error", "invalid x-api-key"));
    if (auto scripted = script_.next()) return with_delay(std::move(*scripted), script_);
    const auto body = json::parse(request.body, nullptr, false);
    const auto model = body.is_object() ? body.value("model", "") : "";
    return with_delay(FakeResponse::json(200, wire::anthropic_message(model, "Claude here")),
                      script_);
  });
}

std::vector<json> FakeAnthropic::bodies() const { return bodies_of(server_); }

}  // namespace glimmet::fakes
