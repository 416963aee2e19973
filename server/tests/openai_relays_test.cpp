// The relays that speak OpenAI's chat completions: OpenAI, Copilot, DeepSeek,
// Llama (OpenRouter or Groq) and Grok, against loopback providers.
#include <gtest/gtest.h>

#include "server/tests/provider_env.hpp"
#include "tests/fakes/ai_providers.hpp"

namespace glimmet::server::testing {
namespace {

using fakes::FakeChatCompletions;
using fakes::FakeResponse;
using nlohmann::json;
namespace wire = fakes::wire;

// One message has plain string content and the other an array of text and image parts, so
// comparing this value with what the provider received shows that both shapes pass through
// unaltered.
const json kMessages = json::array({
    {{"role", "system"}, {"content", "You are terse."}},
    {{"role", "user"},
     {"content", json::array({{{"type", "text"}, {"text", "What is this?"}},
                              {{"type", "image_url"},
                               {"image_url", {{"url", "data:image/png;base64,AAAA"}}}}})}},
});

// One row per relay that forwards to a single provider. The two variable fields are environment
// names the test fills in, and base_path is the prefix under which the fake provider is mounted,
// empty for DeepSeek.
struct Relay {
  const char* path;
  const char* key_variable;
  const char* base_variable;
  const char* base_path;
  // The model the provider must be asked for when the request names none.
  const char* default_model;
  const char* status_entry;  // nullptr: the relay leaves the registry alone
};

// Llama has no row because it chooses between two providers and has tests of its own below. OpenAI
// and Copilot share a key and a base URL and differ here only in path and status entry, so a
// status change made by Copilot would show up under OpenAI's name.
const Relay kRelays[] = {
    {"/api/openai/chat", "Open_Ai_Key", "OPENAI_BASE_URL", "/v1", "gpt-4o-mini", "OpenAI"},
    {"/api/copilot/chat", "Open_Ai_Key", "OPENAI_BASE_URL", "/v1", "gpt-4o-mini", nullptr},
    {"/api/deepseek/chat", "DEEPSEEK_API_KEY", "DEEPSEEK_BASE_URL", "", "deepseek-chat",
     "DeepSeek"},
    {"/api/grok/chat", "Grok_API_Key", "XAI_BASE_URL", "/v1", "grok-3", "Grok"},
};

TEST(OpenAiStyleRelays, PassTheTurnThroughAndAnswerTheReplyText) {
  for (const auto& relay : kRelays) {
    SCOPED_TRACE(relay.path);
    // A fresh environment for each row drops the previous row's key and base URL. It is declared
    // before the server so that it is destroyed after it, and the variables stay put while the
    // server runs.
    ProviderEnv env;
    FakeChatCompletions provider(relay.base_path, "key-for-" + std::string(relay.key_variable));
    // The variable holds the key with a space on each side while the provider was built with the
    // bare key, so every row also covers a padded value.
    env.set(relay.key_variable, " key-for-" + std::string(relay.key_variable) + " ");
    env.set(relay.base_variable, provider.base_url());
    TestServer server;

    auto reply = server.signed_in("POST", relay.path, json{{"messages", kMessages}}.dump());
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto bodies = provider.bodies();
    // This has to be an ASSERT: with no recorded body, the indexing below would read past the end
    // of the vector.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["messages"], kMessages);
    EXPECT_EQ(bodies[0]["model"], relay.default_model);
    // The whole object is compared, so an extra field in the answer fails too. With no scripted
    // answer the fake names the model it was asked for, as in "Reply from gpt-4o-mini" for the
    // OpenAI row.
    EXPECT_EQ(reply.json(), json({{"text", "Reply from " + std::string(relay.default_model)}}));
    if (relay.status_entry) {
      EXPECT_EQ(server.api().context().status.get(relay.status_entry)->status, "healthy");
    }

    // A chosen model is used as it is.
    reply = server.signed_in("POST", relay.path,
                             json{{"messages", kMessages}, {"model", "grok-3"}}.dump());
    // The provider now holds two bodies, so the second is read with back(). The same name goes to
    // every relay, DeepSeek included, which shows that the relay does not check it against a list
    // of its own.
    EXPECT_EQ(provider.bodies().back()["model"], "grok-3");
  }
}

TEST(OpenAiStyleRelays, AnswerWithoutTextWhenTheReplyHasNone) {
  ProviderEnv env;
  FakeChatCompletions provider("/v1", "sk-test");
  env.set("Open_Ai_Key", "sk-test");
  env.set("OPENAI_BASE_URL", provider.base_url());
  TestServer server;
  // A scripted answer takes the place of the fake's default reply. The empty second argument
  // stands where the reply text would be.
  provider.script().push(FakeResponse::json(200, wire::openai_completion("gpt-4o-mini", {})));
  auto reply = server.signed_in("POST", "/api/openai/chat", json{{"messages", kMessages}}.dump());
  EXPECT_EQ(reply.status, 200);
  // The text field has to be left out altogether; a null or an empty string in its place would
  // fail this comparison.
  EXPECT_EQ(reply.json(), json::object());
}

TEST(OpenAiStyleRelays, RefuseWithoutAKeyAndNeverCallTheProvider) {
  struct Case {
    const char* path;
    const char* error;
  };
  // The message names one spelling of the variable, which need not be the one other tests set:
  // DeepSeek is refused with Deepseek_API_Key here but is configured through DEEPSEEK_API_KEY
  // elsewhere. The texts are compared exactly, so rewording one means changing its row.
  const Case cases[] = {
      {"/api/openai/chat", "Missing Open_Ai_Key in server environment."},
      {"/api/copilot/chat", "Missing Open_Ai_Key in server environment."},
      {"/api/deepseek/chat", "Missing Deepseek_API_Key in server environment."},
      {"/api/grok/chat", "Missing xAI_API_Key in server environment."},
      {"/api/llama/chat", "Missing Llama_API_Key or GROQ_API_KEY in server environment."},
      {"/api/claude/chat", "Missing Claude_API_Key in server environment."},
  };
  ProviderEnv env;
  // One fake stands in for all the providers. Each base URL below points to it, so a call made by
  // any of the relays would land in a single request list.
  FakeChatCompletions provider("/v1", "unused");
  for (const char* base : {"OPENAI_BASE_URL", "DEEPSEEK_BASE_URL", "XAI_BASE_URL",
                           "OPENROUTER_BASE_URL", "GROQ_BASE_URL", "ANTHROPIC_BASE_URL"})
    env.set(base, provider.base_url());
  env.set("DEEPSEEK_API_KEY", "   ");  // blank counts as missing
  TestServer server;
  for (const auto& c : cases) {
    auto reply = server.signed_in("POST", c.path, json{{"messages", kMessages}}.dump());
    EXPECT_EQ(reply.status, 401) << c.path;
    EXPECT_EQ(reply.json(), json({{"error", c.error}})) << c.path;
  }
  // Checked once after the loop, over the server's raw requests. The Claude relay is in the table
  // as well, so the check does not rely on parsed chat bodies.
  EXPECT_TRUE(provider.server().requests().empty());
}

// Each row scripts one provider failure and states three results: the status and error sent to the
// client, the code that goes with them, and what the registry records.
TEST(OpenAiStyleRelays, MapProviderFailuresToTheirStatusMessageAndHealth) {
  struct Case {
    const char* path;
    FakeResponse answer;
    int status;
    std::string error;
    json code;           // expected "code", null when the answer has none
    const char* entry;   // status entry, nullptr when untouched
    // This can differ from the error sent to the client. On a 402 from OpenAI the client gets the
    // full recharge sentence while the registry holds "Billing Exhausted".
    std::string detail;  // its detail
  };
  // Rows that don't care about the code get "some_code", which makes it visible whether a relay
  // passes the code on. Passing nullptr gives a JSON null instead.
  const auto error = [](int status, std::string message, json code = "some_code") {
    return FakeResponse::json(status, wire::openai_error(message, "invalid_request_error", code));
  };
  // The provider's status is kept even where the message is chosen from its text: DeepSeek's 400
  // with "Your balance is too low" stays a 400 but gets the same message as its 402. Copilot rows
  // expect no code although the provider sent "some_code", so that relay must drop it.
  const Case cases[] = {
      {"/api/openai/chat", error(401, "Incorrect API key provided", "invalid_api_key"), 401,
       "Invalid Open_Ai_Key. Please double-check your OpenAI API Key.", "invalid_api_key", "OpenAI",
       "Invalid Open_Ai_Key. Please double-check your OpenAI API Key."},
      {"/api/openai/chat", error(402, "Payment required"), 402,
       "Billing quota exceeded or rate limit hit on OpenAI. Please recharge your OpenAI credits.",
       "some_code", "OpenAI", "Billing Exhausted"},
      {"/api/openai/chat", error(429, "You exceeded your current quota", "insufficient_quota"), 429,
       "Billing quota exceeded or rate limit hit on OpenAI. Please recharge your OpenAI credits.",
       "insufficient_quota", "OpenAI", "Billing Exhausted"},
      {"/api/openai/chat", error(400, "The Model `gpt-9` does not exist", "model_not_found"), 400,
       "The requested model 'gpt-9' is invalid or unsupported.", "model_not_found", "OpenAI",
       "The requested model 'gpt-9' is invalid or unsupported."},
      {"/api/openai/chat", error(503, "The engine is currently overloaded", nullptr), 503,
       "The engine is currently overloaded", nullptr, "OpenAI",
       "The engine is currently overloaded"},
      {"/api/copilot/chat", error(401, "Incorrect API key provided"), 401,
       "Invalid Open_Ai_Key for GPT MINI/OpenAI. Please check your OpenAI API Key.", nullptr,
       nullptr, ""},
      {"/api/copilot/chat", error(402, "Payment required"), 402,
       "Rate limit or billing quota exceeded on OpenAI for GPT MINI.", nullptr, nullptr, ""},
      {"/api/deepseek/chat", error(402, "Insufficient Balance"), 402,
       "Insufficient Balance in your DeepSeek account. Please recharge.", "some_code", "DeepSeek",
       "Balance Insufficient"},
      {"/api/deepseek/chat", error(400, "Your balance is too low"), 400,
       "Insufficient Balance in your DeepSeek account. Please recharge.", "some_code", "DeepSeek",
       "Balance Insufficient"},
      {"/api/deepseek/chat", error(429, "Slow down"), 429,
       "Rate limit or quota exceeded on DeepSeek API.", "some_code", "DeepSeek",
       "Rate limit or quota exceeded on DeepSeek API."},
      {"/api/deepseek/chat", error(401, "Authentication Fails"), 401,
       "Invalid Deepseek_API_Key or unauthorized access.", "some_code", "DeepSeek",
       "Invalid Deepseek_API_Key or unauthorized access."},
  };
  // Environment, provider and server are rebuilt for each case, so a "down" entry left by one
  // failure can't satisfy the check of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status));
    ProviderEnv env;
    // The prefix must agree with base_path in kRelays: none for DeepSeek, /v1 for OpenAI and
    // Copilot.
    FakeChatCompletions provider(std::string(c.path) == "/api/deepseek/chat" ? "" : "/v1", "k-1");
    // Both providers are configured in every case and share one fake, so the setup doesn't depend
    // on which relay the row names.
    env.set("Open_Ai_Key", "k-1");
    env.set("DEEPSEEK_API_KEY", "k-1");
    env.set("OPENAI_BASE_URL", provider.base_url());
    env.set("DEEPSEEK_BASE_URL", provider.base_url());
    TestServer server;
    // Taken after the server has started and before the request. Rows without an entry compare the
    // whole registry with it, which shows that no entry changed, not just OpenAI's.
    const auto before = server.api().context().status.to_json();
    provider.script().push(c.answer);

    auto reply =
        server.signed_in("POST", c.path, json{{"messages", kMessages}, {"model", "gpt-9"}}.dump());
    ASSERT_EQ(reply.status, c.status) << reply.body;
    auto expected = json{{"error", c.error}};
    // A null code means that the key must be missing from the reply. The overloaded row therefore
    // expects only {"error": "The engine is currently overloaded"}.
    if (!c.code.is_null()) expected["code"] = c.code;
    EXPECT_EQ(reply.json(), expected);
    if (c.entry) {
      const auto entry = server.api().context().status.get(c.entry);
      // Every failure in the table marks the provider down, including a 429 and a 400 for an
      // unknown model.
      EXPECT_EQ(entry->status, "down");
      EXPECT_EQ(entry->detail, c.detail);
    } else {
      EXPECT_EQ(server.api().context().status.to_json(), before);
    }
  }
}

TEST(OpenAiStyleRelays, AnswerA500WhenTheProviderIsUnreachableOrSpeaksNonsense) {
  ProviderEnv env;
  FakeChatCompletions provider("/v1", "sk-test");
  env.set("Open_Ai_Key", "sk-test");
  // The server starts before any base URL is set and serves all the cases. The loop changes
  // OPENAI_BASE_URL under it, so the relay has to read the variable on each request.
  TestServer server;
  struct Case {
    std::string base;
    std::optional<FakeResponse> answer;
  };
  // The last three answers all carry status 200, so the relay can't go by the status alone: one
  // body isn't JSON, one has a string where the choices array belongs, and one is an array at the
  // top level.
  const Case cases[] = {
      {"http://127.0.0.1:1", std::nullopt},  // nothing listens there
      {provider.base_url(), FakeResponse{200, {{"Content-Type", "text/html"}}, "<html>oops"}},
      {provider.base_url(), FakeResponse::json(200, R"({"choices": "none"})")},
      {provider.base_url(), FakeResponse::json(200, R"([1, 2, 3])")},
  };
  for (const auto& c : cases) {
    ScopedEnv base("OPENAI_BASE_URL", c.base.c_str());
    // Nothing is queued for the unreachable address. An answer pushed there would stay in the
    // script and be served to the next case instead of its own.
    if (c.answer) provider.script().push(*c.answer);
    auto reply = server.signed_in("POST", "/api/openai/chat", json{{"messages", kMessages}}.dump());
    EXPECT_EQ(reply.status, 500) << reply.body;
    // The wording differs between a failed connection and an unusable body, so the test only asks
    // that there is some text.
    EXPECT_FALSE(reply.json()["error"].get<std::string>().empty());
    EXPECT_EQ(server.api().context().status.get("OpenAI")->status, "down");
  }
  // The service is still there.
  provider.script().push(FakeResponse::json(200, wire::openai_completion("m", "fine")));
  ScopedEnv base("OPENAI_BASE_URL", provider.base_url().c_str());
  // The body has no messages, yet the provider's "fine" comes back, so the relay forwards such a
  // request rather than refusing it.
  EXPECT_EQ(server.signed_in("POST", "/api/openai/chat", "{}").json()["text"], "fine");
}

// A Groq key is set in every case, so the first row shows OpenRouter winning when both keys are
// there. The other two show that Groq is reached through either spelling of its variable.
TEST(LlamaRelay, PrefersOpenRouterWithItsModelAndHeadersElseGroq) {
  struct Case {
    bool openrouter_key;
    const char* groq_variable;
    const char* path;
    const char* model;
  };
  const Case cases[] = {
      {true, "GROQ_API_KEY", "/api/v1", "meta-llama/llama-4-scout"},
      {false, "GROQ_API_KEY", "/openai/v1", "llama-3.3-70b-versatile"},
      {false, "Llama_API_Key", "/openai/v1", "llama-3.3-70b-versatile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ProviderEnv env;
    FakeChatCompletions openrouter("/api/v1", "or-key-123456");
    // Both providers run in every case, so the one that should be left alone can be checked for
    // requests.
    FakeChatCompletions groq("/openai/v1", "gsk_groqkey123456");
    env.set("OPENROUTER_BASE_URL", openrouter.base_url());
    env.set("GROQ_BASE_URL", groq.base_url());
    env.set("PUBLIC_WEB_ORIGIN", "https://den.example");
    if (c.openrouter_key) env.set("OPENROUTER_API_KEY", "or-key-123456");
    env.set(c.groq_variable, "gsk_groqkey123456");
    TestServer server;

    // The request asks for the model "ignored", but the provider must receive the relay's own
    // choice. This differs from the relays above, which use the requested model.
    auto reply = server.signed_in("POST", "/api/llama/chat",
                                  json{{"messages", kMessages}, {"model", "ignored"}}.dump());
    ASSERT_EQ(reply.status, 200) << reply.body;
    auto& used = c.openrouter_key ? openrouter : groq;
    auto& unused = c.openrouter_key ? groq : openrouter;
    ASSERT_EQ(used.bodies().size(), 1u);
    EXPECT_TRUE(unused.bodies().empty());
    EXPECT_EQ(used.bodies()[0]["model"], c.model);
    EXPECT_EQ(reply.json()["text"], "Reply from " + std::string(c.model));
    const auto request = used.server().requests()[0];
    if (c.openrouter_key) {
      // The referer is the value of PUBLIC_WEB_ORIGIN set above. The headers belong to OpenRouter,
      // and the Groq branch checks that the title isn't sent there.
      EXPECT_EQ(request.header("HTTP-Referer"), "https://den.example");
      EXPECT_EQ(request.header("X-Title"), "GlimmetDen");
    } else {
      EXPECT_TRUE(request.header("X-Title").empty());
    }
  }
}

TEST(LlamaRelay, TracesTheRequestWithoutEverShowingAKey) {
  ProviderEnv env;
  FakeChatCompletions groq("/openai/v1", "gsk_AAAAAAAAAAAAAAAAAAAA");
  env.set("GROQ_BASE_URL", groq.base_url());
  env.set("GROQ_API_KEY", "gsk_AAAAAAAAAAAAAAAAAAAA");
  // This relay doesn't use the OpenAI key. It is set because the provider's error repeats it, and
  // it must be kept out of the log as well.
  env.set("Open_Ai_Key", "sk-proj-Zz9_Zz9-Zz9Zz9Zz9Zz9Zz9");
  TestServer server;
  // The provider echoes both secrets back in its error, as real providers sometimes do.
  groq.script().push(FakeResponse::json(
      401, wire::openai_error("Invalid API Key gsk_AAAAAAAAAAAAAAAAAAAA and "
                              "sk-proj-Zz9_Zz9-Zz9Zz9Zz9Zz9Zz9 and gsk_BBBBBBBBBBBBBBBBBBBB",
                              "invalid_request_error", "invalid_api_key")));
  LogCapture log;
  // The Android user agent is what leads to the "Detected Platform: Android APK" line expected
  // below.
  auto reply = server.signed_in("POST", "/api/llama/chat", json{{"messages", kMessages}}.dump(),
                                {{"User-Agent", "Mozilla/5.0 (Linux; Android 14)"}});
  EXPECT_EQ(reply.status, 401);
  // The client gets the relay's own message and the provider's code. Comparing the whole object
  // shows that the echoed provider text isn't part of the reply.
  EXPECT_EQ(reply.json(), json({{"error", "Invalid GROQ_API_KEY or Llama_API_Key (Groq API Key)."},
                                {"code", "invalid_api_key"}}));
  // Waiting for the error line first means that the searches below, above all those for absent
  // secrets, run on a log that already holds the failure.
  const auto text = log.wait_for("Llama Error:");
  for (const char* line :
       {"LLAMA REQUEST TRACE", "Detected Platform: Android APK",
        "Selected API key source: GROQ_API_KEY", "Did this request reach /api/llama/chat? YES",
        "Attempting Groq request? YES", "HTTP Status returned by Groq: 401", "[REDACTED]"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  for (const char* secret :
       {"gsk_AAAAAAAAAAAAAAAAAAAA", "gsk_BBBBBBBBBBBBBBBBBBBB", "sk-proj-Zz9_Zz9-Zz9Zz9Zz9Zz9Zz9"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  EXPECT_EQ(server.api().context().status.get("Llama")->status, "down");
}

// Each row lists the answers the provider gives in turn, the models the relay must ask for in that
// order, and the outcome the client sees.
TEST(GrokRelay, TriesTheFallbackModelOnlyWhenAnotherModelMightWork) {
  struct Case {
    const char* model;
    std::vector<FakeResponse> answers;
    std::vector<std::string> tried;
    int status;
    std::string error;
  };
  const auto fail = [](int status, const std::string& message) {
    return FakeResponse::json(status, wire::xai_error("Some code", message));
  };
  // Starting from grok-3 there is nothing to fall back to, so one 404 ends it. From grok-4, a 401
  // or 403 also ends it, since another model won't mend the key, while a 404, a 500 or "Model not
  // found" leads to a second try. If both tries fail, the second decides the status: 500 then 429
  // gives 429. The not-found message still names grok-4, the model that was requested.
  const Case cases[] = {
      {"grok-3", {fail(404, "gone")}, {"grok-3"}, 404, "gone"},
      {"grok-4",
       {fail(404, "Model not found"),
        FakeResponse::json(200, wire::openai_completion("grok-3", "ok"))},
       {"grok-4", "grok-3"},
       200,
       ""},
      {"grok-4",
       {fail(401, "bad key")},
       {"grok-4"},
       401,
       "xAI authentication failed using XAI_API_KEY. The key may be invalid, expired, or missing "
       "permission for this API/model."},
      {"grok-4", {fail(403, "no access"), fail(500, "unused")}, {"grok-4"}, 403, "no access"},
      {"grok-4",
       {fail(400, "Model not found"), fail(400, "Model not found: grok-3")},
       {"grok-4", "grok-3"},
       400,
       "The requested model 'grok-4' was not found. Your xAI API key might not have access "
       "permissions or subscription for this model."},
      {"grok-4",
       {fail(500, "boom"), fail(429, "slow down")},
       {"grok-4", "grok-3"},
       429,
       "Rate limit or quota exceeded on xAI (Grok)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ProviderEnv env;
    FakeChatCompletions xai("/v1", "xai-key");
    env.set("XAI_API_KEY", "xai-key");
    env.set("XAI_BASE_URL", xai.base_url());
    TestServer server;
    // The answers are used up one per attempt. The 403 row queues a second one that must stay
    // unused, so a wrong retry would get an answer and show up in the list of tried models.
    for (const auto& answer : c.answers) xai.script().push(answer);
    auto reply = server.signed_in("POST", "/api/grok/chat",
                                  json{{"messages", kMessages}, {"model", c.model}}.dump());
    EXPECT_EQ(reply.status, c.status) << reply.body;
    std::vector<std::string> tried;
    for (const auto& body : xai.bodies()) tried.push_back(body["model"]);
    // Comparing the full list checks the number of attempts and their order together.
    EXPECT_EQ(tried, c.tried);
    if (c.status == 200) {
      EXPECT_EQ(reply.json(), json({{"text", "ok"}}));
    } else {
      EXPECT_EQ(reply.json(), json({{"error", c.error}}));
      // Grok records the very text it sends to the client, where OpenAI and DeepSeek shorten some
      // of theirs.
      EXPECT_EQ(server.api().context().status.get("Grok")->detail, c.error);
    }
  }
}

}  // namespace
}  // namespace glimmet::server::testing
