// The Gemini and Claude relays, each in its provider's own wire format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/tests/provider_env.hpp"
#include "tests/fakes/ai_providers.hpp"

namespace glimmet::server::testing {
namespace {

using fakes::FakeAnthropic;
using fakes::FakeGemini;
using fakes::FakeResponse;
using nlohmann::json;
namespace wire = fakes::wire;

constexpr const char* kGeminiKey = "AIzaFakeKey0123456789";

const json kContents = json::array({
    {{"role", "user"}, {"parts", {{{"text", "Hi"}}}}},
    {{"role", "model"}, {"parts", {{{"text", "Hello"}}}}},
    {{"role", "user"},
     {"parts",
      {{{"text", "Look"}}, {{"inlineData", {{"mimeType", "image/png"}, {"data", "AAAA"}}}}}}},
});

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GeminiRelay, MapsTheModelAndAddsThinkingWhereAsked) {
  struct Case {
    json model;
    json config;
    std::string used;
    json generation;  // the generationConfig sent
  };
  const Case cases[] = {
      {nullptr, nullptr, "gemini-3.5-flash", nullptr},
      {"", json::object(), "gemini-3.5-flash", nullptr},
      {"gemini-flash-lite", nullptr, "gemini-3.5-flash", nullptr},
      {"gemini-2.0-flash-lite", nullptr, "gemini-3.5-flash", nullptr},
      {"gemini-pro", {{"temperature", 0.4}}, "gemini-3.1-pro-preview", {{"temperature", 0.4}}},
      {"gemini-2.0-flash", nullptr, "gemini-3.1-pro-preview", nullptr},
      {"gemini-thinking",
       nullptr,
       "gemini-3.1-pro-preview",
       {{"thinkingConfig", {{"thinkingLevel", "HIGH"}}}}},
      {"gemini-2.0-flash-thinking",
       {{"thinkingConfig", {{"thinkingBudget", 64}}}},
       "gemini-3.1-pro-preview",
       {{"thinkingConfig", {{"thinkingBudget", 64}}}}},
      {"gemini-2.5-flash", nullptr, "gemini-2.5-flash", nullptr},
  };
  ProviderEnv env;
  FakeGemini gemini(kGeminiKey);
  env.set("GEMINI_API_KEY", kGeminiKey);
  env.set("GEMINI_BASE_URL", gemini.base_url());
  TestServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model.dump());
    json body = {{"contents", kContents}};
    if (!c.model.is_null()) body["model"] = c.model;
    if (!c.config.is_null()) body["config"] = c.config;
    auto reply = server.signed_in("POST", "/api/gemini/chat", body.dump());
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json(), json({{"text", "Hello from Gemini"}}));
    EXPECT_EQ(gemini.models().back(), c.used);
    const auto sent = gemini.bodies().back();
    EXPECT_EQ(sent["contents"], kContents);
    EXPECT_EQ(sent.value("generationConfig", json()), c.generation);
  }
  EXPECT_EQ(server.api().context().status.get("Gemini Flash")->status, "healthy");
}

TEST(GeminiRelay, SendsTheConfigInTheRestLayoutAndJoinsTheReplyText) {
  ProviderEnv env;
  FakeGemini gemini(kGeminiKey);
  env.set("GEMINI_API_KEY", kGeminiKey);
  env.set("GEMINI_BASE_URL", gemini.base_url());
  TestServer server;
  const json reply_body = {{"candidates",
                            {{{"content",
                               {{"role", "model"},
                                {"parts",
                                 {{{"text", "thinking..."}, {"thought", true}},
                                  {{"text", "Par"}},
                                  {{"text", "is"}}}}}}}}}};
  gemini.script().push(FakeResponse::json(200, reply_body.dump()));
  const json config = {{"systemInstruction", "Be a pirate."},
                       {"temperature", 0.9},
                       {"tools", {{{"googleSearch", json::object()}}}}};
  auto reply = server.signed_in(
      "POST", "/api/gemini/chat",
      json{{"contents", kContents}, {"config", config}, {"persona", "flash"}}.dump());
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json(), json({{"text", "Paris"}}));
  const auto sent = gemini.bodies().back();
  EXPECT_EQ(sent["systemInstruction"], json({{"parts", {{{"text", "Be a pirate."}}}}}));
  EXPECT_EQ(sent["tools"], config["tools"]);
  EXPECT_EQ(sent["generationConfig"], json({{"temperature", 0.9}}));

  // A reply without text parts answers no text.
  gemini.script().push(FakeResponse::json(200, R"({"candidates":[{"finishReason":"SAFETY"}]})"));
  reply = server.signed_in("POST", "/api/gemini/chat", json{{"contents", kContents}}.dump());
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json(), json::object());
}

TEST(GeminiRelay, RefusesUnusableKeysBeforeCallingGoogle) {
  struct Case {
    const char* primary;
    const char* fallback;
  };
  const Case cases[] = {
      {nullptr, nullptr},         {"123456789", nullptr},
      {"YOUR_KEY_HERE", nullptr}, {"MY_GEMINI_API_KEY", nullptr},
      {"undefined", nullptr},     {"   ", kGeminiKey},
      {nullptr, "short"},
  };
  ProviderEnv env;
  FakeGemini gemini(kGeminiKey);
  env.set("GEMINI_BASE_URL", gemini.base_url());
  env.set("GEMINI_KEY_CONSOLE_URL", "https://keys.example/console");
  TestServer server;
  for (const auto& c : cases) {
    ScopedEnv primary("GEMINI_API_KEY", c.primary);
    ScopedEnv fallback("BUNDLE_GEMINI_API_KEY", c.fallback);
    auto reply = server.signed_in("POST", "/api/gemini/chat", json{{"contents", kContents}}.dump());
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.json()["error"],
              "Missing valid GEMINI_API_KEY in server environment. Please find your key at "
              "https://keys.example/console and add it to 'Settings > Secrets' as GEMINI_API_KEY.");
  }
  EXPECT_TRUE(gemini.server().requests().empty());

  // The fallback variable serves when the first is unset.
  ScopedEnv fallback("BUNDLE_GEMINI_API_KEY", kGeminiKey);
  EXPECT_EQ(
      server.signed_in("POST", "/api/gemini/chat", json{{"contents", kContents}}.dump()).status,
      200);
}

TEST(GeminiRelay, AnswersGooglesErrorInDetailAndMarksTheServiceDown) {
  struct Case {
    FakeResponse answer;
    int status;
    json code;
    std::string google_status;
    std::string message;
    std::string log_status;
  };
  const Case cases[] = {
      {FakeResponse::json(429, wire::gemini_error(429, "RESOURCE_EXHAUSTED", "Quota exceeded")),
       429, 429, "RESOURCE_EXHAUSTED", "Quota exceeded", "  -> Status: 429 (Quota Exceeded)"},
      {FakeResponse::json(503, wire::gemini_error(503, "UNAVAILABLE", "The model is overloaded.")),
       503, 503, "UNAVAILABLE", "The model is overloaded.", "  -> Status: 503 (Failed)"},
      {FakeResponse{502, {{"Content-Type", "text/html"}}, "<html>Bad Gateway</html>"}, 502, 502,
       "Bad Gateway", "502 status code: <html>Bad Gateway</html>", "  -> Status: 502 (Failed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.google_status);
    ProviderEnv env;
    FakeGemini gemini(kGeminiKey);
    env.set("GEMINI_API_KEY", kGeminiKey);
    env.set("GEMINI_BASE_URL", gemini.base_url());
    TestServer server;
    gemini.script().push(c.answer);
    const auto log_file = server.api().context().config.log_dir / "gemini.log";
    const auto log_before = read_file(log_file).size();

    auto reply = server.signed_in(
        "POST", "/api/gemini/chat",
        json{{"contents", json::array()}, {"model", "gemini-pro"}, {"requestId", "GD-4711"}}
            .dump());
    ASSERT_EQ(reply.status, c.status) << reply.body;
    const auto body = reply.json();
    EXPECT_EQ(body["httpStatusCode"], c.status);
    EXPECT_EQ(body["googleErrorCode"], c.code);
    EXPECT_EQ(body["googleErrorStatus"], c.google_status);
    EXPECT_EQ(body["googleErrorMessage"], c.message);
    EXPECT_EQ(body["model"], "gemini-3.1-pro-preview");
    EXPECT_EQ(body["endpointUrl"],
              gemini.base_url() + "/v1beta/models/gemini-3.1-pro-preview:generateContent");
    EXPECT_EQ(body["passedValidation"], false);
    const auto raw = json::parse(c.answer.body, nullptr, false);
    EXPECT_EQ(body["fullRawJsonErrorBody"], raw.is_discarded() ? json(c.answer.body) : raw);
    // The text form repeats every other field.
    auto fields = body;
    fields.erase("error");
    EXPECT_EQ(json::parse(body["error"].get<std::string>().substr(strlen("Google API Error:\n"))),
              fields);
    EXPECT_EQ(server.api().context().status.get("Gemini Flash")->detail, "Google API Error");

    const auto log = read_file(log_file).substr(log_before);
    for (const std::string& line : std::vector<std::string>{
             "[GD-4711] ┌── START GEMINI PROXY ROUTE ──", "[GD-4711] │ Request ID: GD-4711",
             "[GD-4711] │ Persona:    N/A", "[GD-4711] │ Model:      gemini-3.1-pro-preview",
             "[GD-4711] [Attempt 1/1] Primary Key (GEMINI_API_KEY)...", "[GD-4711] " + c.log_status,
             "[GD-4711] Execution Status: Exhausted."})
      EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find(kGeminiKey), std::string::npos);
  }
}

TEST(GeminiRelay, TheHealthReportFollowsAFailureAndTheRecovery) {
  ProviderEnv env;
  FakeGemini gemini(kGeminiKey);
  env.set("GEMINI_API_KEY", kGeminiKey);
  env.set("GEMINI_BASE_URL", gemini.base_url());
  TestServer server;
  const auto gemini_entry = [&] {
    const auto reply = server.get("/api/diagnostics/health");
    EXPECT_EQ(reply.status, 200);
    return reply.json()["Gemini Flash"];
  };
  const auto chat = [&] {
    return server.signed_in("POST", "/api/gemini/chat",
                            json{{"contents", json::array()}, {"model", "gemini-pro"}}.dump());
  };
  EXPECT_EQ(gemini_entry()["status"], "healthy");  // the answer is cached from here on

  gemini.script().push(
      FakeResponse::json(503, wire::gemini_error(503, "UNAVAILABLE", "The model is overloaded.")));
  EXPECT_EQ(chat().status, 503);
  EXPECT_EQ(gemini_entry(),
            json({{"status", "down"}, {"detail", "Google API Error"}, {"type", "api"}}));

  gemini.script().push(FakeResponse::json(200, wire::gemini_reply("Back again")));
  EXPECT_EQ(chat().status, 200);
  EXPECT_EQ(gemini_entry()["status"], "healthy");
}

TEST(GeminiRelay, KeepsCallerWordsOnOneLogLine) {
  ProviderEnv env;
  FakeGemini gemini(kGeminiKey);
  env.set("GEMINI_API_KEY", kGeminiKey);
  env.set("GEMINI_BASE_URL", gemini.base_url());
  TestServer server;
  const auto log_file = server.api().context().config.log_dir / "gemini.log";
  const auto before = read_file(log_file).size();
  server.signed_in(
      "POST", "/api/gemini/chat",
      json{{"contents", kContents}, {"persona", "flash\n[forged] Winning key: X"}}.dump());
  const auto log = read_file(log_file).substr(before);
  EXPECT_EQ(log.find("\n[forged]"), std::string::npos);
  EXPECT_NE(log.find("│ Persona:    flash [forged] Winning key: X"), std::string::npos);
}

TEST(ClaudeRelay, SendsTheFirstSystemMessageAsTheSystemPrompt) {
  ProviderEnv env;
  FakeAnthropic anthropic("sk-ant-test");
  env.set("ANTHROPIC_API_KEY", "sk-ant-test");
  env.set("ANTHROPIC_BASE_URL", anthropic.base_url());
  TestServer server;
  const json messages = json::array({
      {{"role", "system"}, {"content", "First rules."}},
      {{"role", "user"}, {"content", "Hello"}},
      {{"role", "system"}, {"content", "Second rules."}},
      {{"role", "assistant"}, {"content", "Hi"}},
      {{"role", "user"},
       {"content",
        {{{"type", "image"},
          {"source", {{"type", "base64"}, {"media_type", "image/png"}, {"data", "AAAA"}}}}}}},
  });
  auto reply = server.signed_in("POST", "/api/claude/chat", json{{"messages", messages}}.dump());
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), json({{"text", "Claude here"}}));
  const auto sent = anthropic.bodies().at(0);
  EXPECT_EQ(sent["system"], "First rules.");
  EXPECT_EQ(sent["max_tokens"], 4096);
  EXPECT_EQ(sent["model"], "claude-3-5-sonnet-latest");
  EXPECT_EQ(sent["messages"], json::array({messages[1], messages[3], messages[4]}));
  EXPECT_EQ(anthropic.server().requests()[0].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(server.api().context().status.get("Claude")->status, "healthy");

  // No system message: no system prompt. A first block that is not text.
  anthropic.script().push(FakeResponse::json(
      200, R"({"type":"message","content":[{"type":"tool_use","id":"t","name":"x","input":{}}]})"));
  reply = server.signed_in("POST", "/api/claude/chat",
                           json{{"messages", {messages[1]}}, {"model", "claude-x"}}.dump());
  EXPECT_EQ(reply.json(), json({{"text", "No text response"}}));
  EXPECT_FALSE(anthropic.bodies().back().contains("system"));
  EXPECT_EQ(anthropic.bodies().back()["model"], "claude-x");
}

TEST(ClaudeRelay, MapsAnthropicErrors) {
  struct Case {
    const char* key;  // the key the service holds; the fake accepts "sk-ant-test"
    std::optional<FakeResponse> answer;
    int status;
    std::string error;
    std::string code;
    std::string detail;
  };
  const std::string balance =
      "Insufficient Balance in Anthropic (Claude) account. Please recharge your credits.";
  const Case cases[] = {
      {"sk-ant-wrong", std::nullopt, 401,
       "Invalid Claude_API_Key. Please check your CLAUDE_API_KEY.", "authentication_error",
       "Invalid Claude_API_Key. Please check your CLAUDE_API_KEY."},
      {"sk-ant-test",
       FakeResponse::json(400, wire::anthropic_error("invalid_request_error",
                                                     "Your credit balance is too low to access the "
                                                     "Anthropic API.")),
       400, balance, "invalid_request_error", "Balance Insufficient"},
      {"sk-ant-test", FakeResponse::json(429, wire::anthropic_error("rate_limit_error", "slow")),
       429, "Rate limit or concurrency limit exceeded on Anthropic (Claude).", "rate_limit_error",
       "Rate limit or concurrency limit exceeded on Anthropic (Claude)."},
      {"sk-ant-test",
       FakeResponse::json(529, wire::anthropic_error("overloaded_error", "Overloaded")), 529,
       "Overloaded", "overloaded_error", "Overloaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ProviderEnv env;
    FakeAnthropic anthropic("sk-ant-test");
    env.set("Claude_API_Key", c.key);
    env.set("ANTHROPIC_BASE_URL", anthropic.base_url());
    TestServer server;
    if (c.answer) anthropic.script().push(*c.answer);
    auto reply =
        server.signed_in("POST", "/api/claude/chat",
                         json{{"messages", {{{"role", "user"}, {"content", "x"}}}}}.dump());
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.json(), json({{"error", c.error}, {"code", c.code}}));
    const auto entry = server.api().context().status.get("Claude");
    EXPECT_EQ(entry->status, "down");
    EXPECT_EQ(entry->detail, c.detail);
  }
}

TEST(ClaudeRelay, AnswersMessagesThatAreNotAListWithoutCallingAnthropic) {
  ProviderEnv env;
  FakeAnthropic anthropic("sk-ant-test");
  env.set("CLAUDE_API_KEY", "sk-ant-test");
  env.set("ANTHROPIC_BASE_URL", anthropic.base_url());
  TestServer server;
  for (const auto& body : {json::object(), json{{"messages", "hello"}}, json{{"messages", {1, 2}}},
                           json{{"messages", nullptr}}}) {
    auto reply = server.signed_in("POST", "/api/claude/chat", body.dump());
    EXPECT_EQ(reply.status, 500) << body;
    EXPECT_TRUE(reply.json()["error"].is_string());
  }
  EXPECT_TRUE(anthropic.server().requests().empty());
}

}  // namespace
}  // namespace glimmet::server::testing
