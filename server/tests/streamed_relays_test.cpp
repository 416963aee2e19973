// The chat relays for callers that ask for server-sent events: the reply's
// text as it arrives, then the very answer a whole reply would have been;
// failures before and during the stream; the caller leaving cancels the
// provider request.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>

#include "server/relays/sse_reader.hpp"
#include "server/tests/provider_env.hpp"
#include "tests/fakes/ai_providers.hpp"

namespace glimmet::server::testing::streamed_relays {
namespace {

using fakes::FakeAnthropic;
using fakes::FakeChatCompletions;
using fakes::FakeGemini;
using fakes::FakeResponse;
using fakes::StreamOrder;
using nlohmann::json;
namespace wire = fakes::wire;

constexpr const char* kGeminiKey = "AIzaFakeKey0123456789";
// Multi-byte characters, so the fakes' cuts fall inside them.
const std::vector<std::string> kTexts = {"Grüße, ", "wörld ", "🙂 — ", "done"};
const std::string kWhole = "Grüße, wörld 🙂 — done";

// One provider fake of the kind a relay calls, set up in the environment.
struct Provider {
  std::unique_ptr<FakeChatCompletions> chat;
  std::unique_ptr<FakeAnthropic> anthropic;
  std::unique_ptr<FakeGemini> gemini;

  fakes::Script& script() {
    return chat ? chat->script() : anthropic ? anthropic->script() : gemini->script();
  }
  fakes::FakeServer& server() {
    return chat ? chat->server() : anthropic ? anthropic->server() : gemini->server();
  }
  std::vector<json> bodies() const {
    return chat ? chat->bodies() : anthropic ? anthropic->bodies() : gemini->bodies();
  }
};

struct Relay {
  const char* path;
  const char* kind;  // "chat", "anthropic" or "gemini"
  const char* base_path;
  const char* key_variable;
  const char* base_variable;
};

const Relay kRelays[] = {
    {"/api/openai/chat", "chat", "/v1", "Open_Ai_Key", "OPENAI_BASE_URL"},
    {"/api/copilot/chat", "chat", "/v1", "Open_Ai_Key", "OPENAI_BASE_URL"},
    {"/api/deepseek/chat", "chat", "", "DEEPSEEK_API_KEY", "DEEPSEEK_BASE_URL"},
    {"/api/llama/chat", "chat", "/openai/v1", "GROQ_API_KEY", "GROQ_BASE_URL"},
    {"/api/grok/chat", "chat", "/v1", "XAI_API_KEY", "XAI_BASE_URL"},
    {"/api/claude/chat", "anthropic", "", "Claude_API_Key", "ANTHROPIC_BASE_URL"},
    {"/api/gemini/chat", "gemini", "", "GEMINI_API_KEY", "GEMINI_BASE_URL"},
};

Provider provider_for(const Relay& relay, ProviderEnv& env) {
  Provider provider;
  const std::string kind = relay.kind;
  const std::string key = kind == "gemini" ? kGeminiKey : std::string("key-") + relay.key_variable;
  if (kind == "chat") provider.chat = std::make_unique<FakeChatCompletions>(relay.base_path, key);
  if (kind == "anthropic") provider.anthropic = std::make_unique<FakeAnthropic>(key);
  if (kind == "gemini") provider.gemini = std::make_unique<FakeGemini>(key);
  env.set(relay.key_variable, key);
  env.set(relay.base_variable,
          provider.chat ? provider.chat->base_url() : provider.server().base_url());
  return provider;
}

std::string turn_for(const Relay& relay) {
  if (std::string(relay.kind) == "gemini")
    return json{{"contents", {{{"role", "user"}, {"parts", {{{"text", "Hi"}}}}}}}}.dump();
  return json{
      {"messages",
       {{{"role", "system"}, {"content", "Be brief."}}, {{"role", "user"}, {"content", "Hi"}}}}}
      .dump();
}

struct Streamed {
  int status = 0;
  std::string content_type;
  std::vector<SseEvent> events;
  std::string deltas;  // the delta events' texts joined
  std::optional<net::HttpErrorKind> failure;
};

// Asks `path` for events with our own client, reading them as they come;
// `stop_after` deltas it goes away (0: reads to the end).
Streamed stream(TestServer& server, const std::string& path, const std::string& body,
                std::size_t stop_after = 0) {
  Streamed out;
  net::asio::io_context io;
  net::HttpClient client;
  net::HttpRequest request{"POST",
                           "http://127.0.0.1:" + std::to_string(server.port()) + path,
                           {{"Authorization", "Bearer " + server.identity().mint_for("user-1")},
                            {"Content-Type", "application/json"},
                            {"Accept", "text/event-stream"}},
                           body};
  net::asio::co_spawn(
      io,
      [&]() -> net::awaitable<void> {
        auto opened = co_await client.open(request);
        if (!opened) {
          out.failure = opened.error().kind;
          co_return;
        }
        auto& answer = **opened;
        out.status = answer.status();
        out.content_type = answer.header("Content-Type");
        SseReader reader;
        std::size_t deltas = 0;
        for (;;) {
          auto piece = co_await answer.next();
          if (!piece) {
            out.failure = piece.error().kind;
            co_return;
          }
          if (piece->empty()) break;
          const auto before = out.events.size();
          reader.feed(*piece, out.events);
          for (auto i = before; i < out.events.size(); ++i) {
            if (out.events[i].event != "delta") continue;
            out.deltas += json::parse(out.events[i].data).at("text").get<std::string>();
            if (++deltas == stop_after) co_return;  // dropping the stream closes it
          }
        }
      },
      net::asio::detached);
  io.run();
  return out;
}

TEST(StreamedRelays, EveryRelayStreamsItsReplyThenTheWholeAnswer) {
  for (const auto& relay : kRelays) {
    SCOPED_TRACE(relay.path);
    ProviderEnv env;
    auto provider = provider_for(relay, env);
    StreamOrder order;
    order.texts = kTexts;
    order.cut = 5;  // inside lines and characters
    provider.script().push_stream(order);
    TestServer server;

    const auto reply = stream(server, relay.path, turn_for(relay));
    ASSERT_FALSE(reply.failure);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.content_type, "text/event-stream; charset=utf-8");
    EXPECT_EQ(reply.deltas, kWhole);
    ASSERT_GE(reply.events.size(), 3u);
    EXPECT_EQ(reply.events.back().event, "done");
    EXPECT_EQ(json::parse(reply.events.back().data), json({{"text", kWhole}}));
    for (std::size_t i = 0; i + 1 < reply.events.size(); ++i)
      EXPECT_EQ(reply.events[i].event, "delta");
    // The provider was asked for its stream.
    if (provider.gemini) {
      EXPECT_EQ(provider.server().requests().at(0).target,
                "/v1beta/models/gemini-3.5-flash:streamGenerateContent?alt=sse");
    } else {
      EXPECT_EQ(provider.bodies().at(0)["stream"], true);
    }
  }
}

TEST(StreamedRelays, AFailureBeforeTheFirstByteAnswersTheWholeAnswersErrorAndStatus) {
  for (const auto& relay : kRelays) {
    SCOPED_TRACE(relay.path);
    ProviderEnv env;
    auto provider = provider_for(relay, env);
    const auto refusal =
        std::string(relay.kind) == "anthropic"
            ? FakeResponse::json(429, wire::anthropic_error("rate_limit_error", "slow down"))
        : provider.gemini
            ? FakeResponse::json(429, wire::gemini_error(429, "RESOURCE_EXHAUSTED", "Quota"))
            : FakeResponse::json(429, wire::openai_error("Rate limit", "requests", "rate_limit"));
    // Grok asks a second model after a 429: both are refused.
    for (int i = 0; i < 2; ++i) provider.script().push(refusal);
    TestServer server;
    const auto whole = server.signed_in("POST", relay.path, turn_for(relay));
    for (int i = 0; i < 2; ++i) provider.script().push(refusal);

    const auto reply = stream(server, relay.path, turn_for(relay));
    ASSERT_FALSE(reply.failure);
    EXPECT_EQ(reply.status, 429);
    ASSERT_EQ(reply.events.size(), 1u);
    EXPECT_EQ(reply.events[0].event, "error");
    auto expected = whole.json();
    expected["status"] = 429;
    EXPECT_EQ(json::parse(reply.events[0].data), expected);
  }
  // A missing key, too, before any provider call.
  ProviderEnv env;
  TestServer server;
  const auto reply = stream(server, "/api/openai/chat", turn_for(kRelays[0]));
  EXPECT_EQ(reply.status, 401);
  ASSERT_EQ(reply.events.size(), 1u);
  EXPECT_EQ(json::parse(reply.events[0].data),
            json({{"error", "Missing Open_Ai_Key in server environment."}, {"status", 401}}));
}

TEST(StreamedRelays, AFailureMidStreamKeepsTheTextAndEndsWithTheErrorAnswer) {
  struct Case {
    const Relay& relay;
    json error;  // the closing event's data
  };
  const Case cases[] = {
      {kRelays[0], {{"error", "Overloaded"}, {"status", 500}}},
      {kRelays[5], {{"error", "Overloaded"}, {"code", "overloaded_error"}, {"status", 500}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relay.path);
    ProviderEnv env;
    auto provider = provider_for(c.relay, env);
    StreamOrder order;
    order.texts = {"Half ", "a reply"};
    order.error = wire::StreamError{503, "overloaded_error", "Overloaded"};
    order.cut = 7;
    provider.script().push_stream(order);
    TestServer server;
    const auto reply = stream(server, c.relay.path, turn_for(c.relay));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.deltas, "Half a reply");
    ASSERT_FALSE(reply.events.empty());
    EXPECT_EQ(reply.events.back().event, "error");
    EXPECT_EQ(json::parse(reply.events.back().data), c.error);
  }
  // Gemini's error chunk carries its code: the answer's status and fields.
  ProviderEnv env;
  auto provider = provider_for(kRelays[6], env);
  StreamOrder order;
  order.texts = {"Half"};
  order.error = wire::StreamError{503, "UNAVAILABLE", "The model is overloaded."};
  provider.script().push_stream(order);
  TestServer server;
  const auto reply = stream(server, "/api/gemini/chat", turn_for(kRelays[6]));
  EXPECT_EQ(reply.deltas, "Half");
  ASSERT_FALSE(reply.events.empty());
  const auto error = json::parse(reply.events.back().data);
  EXPECT_EQ(error["httpStatusCode"], 503);
  EXPECT_EQ(error["googleErrorStatus"], "UNAVAILABLE");
  EXPECT_EQ(error["googleErrorMessage"], "The model is overloaded.");
  EXPECT_EQ(error["status"], 503);
  EXPECT_EQ(server.api().context().status.get("Gemini Flash")->status, "down");
}

TEST(StreamedRelays, TheCallerLeavingCancelsTheProviderRequestAtOnce) {
  ProviderEnv env;
  auto provider = provider_for(kRelays[0], env);
  // Midway: the caller leaves after the first piece, while the provider
  // holds the rest back.
  StreamOrder order;
  order.texts = {"first", "never"};
  order.hold_last = std::make_shared<fakes::FakeGate>();
  provider.script().push_stream(order);
  TestServer server;
  const auto reply = stream(server, "/api/openai/chat", turn_for(kRelays[0]), 1);
  EXPECT_EQ(reply.deltas, "first");
  EXPECT_TRUE(provider.server().await_abandoned(1, std::chrono::seconds(10)));

  // Before the first byte: the provider is still thinking when the caller
  // goes.
  provider.script().set_delay(std::chrono::minutes(5));
  net::asio::io_context io;
  net::HttpClient client;
  auto cancellation = std::make_shared<net::Cancellation>();
  net::HttpRequest request{"POST",
                           "http://127.0.0.1:" + std::to_string(server.port()) + "/api/openai/chat",
                           {{"Authorization", "Bearer " + server.identity().mint_for("user-1")},
                            {"Content-Type", "application/json"},
                            {"Accept", "text/event-stream"}},
                           turn_for(kRelays[0])};
  request.cancellation = cancellation;
  std::optional<net::HttpErrorKind> failure;
  net::asio::co_spawn(
      io,
      [&]() -> net::awaitable<void> {
        auto opened = co_await client.open(request);
        if (!opened) failure = opened.error().kind;
      },
      net::asio::detached);
  std::thread caller([&] { io.run(); });
  ASSERT_TRUE(provider.server().await_requests(2, std::chrono::seconds(10)));
  net::asio::post(io, [&] { cancellation->cancel(); });
  caller.join();
  EXPECT_EQ(failure, net::HttpErrorKind::cancelled);
  EXPECT_TRUE(provider.server().await_abandoned(2, std::chrono::seconds(10)));
  // Nobody was answered: the provider's health is not touched.
  EXPECT_FALSE(server.api().context().status.get("OpenAI").has_value() &&
               server.api().context().status.get("OpenAI")->status == "down");
}

TEST(StreamedRelays, ACallerThatStopsReadingHoldsTheProviderBack) {
  ProviderEnv env;
  auto provider = provider_for(kRelays[0], env);
  // 12 MB of reply in 2 kB pieces: more than the sockets between the
  // provider and a caller that reads nothing hold (about 8 MB here), so the
  // provider can only finish if the service reads on without the caller.
  constexpr std::size_t kPieces = 6000;
  StreamOrder order;
  order.texts.assign(kPieces, std::string(2000, 'x'));
  provider.script().push_stream(order);
  TestServer server;

  std::promise<void> paused;
  std::promise<void> resume;
  auto resumed = resume.get_future().share();
  std::size_t text_bytes = 0;
  std::thread caller([&] {
    net::asio::io_context io;
    net::HttpClient client;
    net::HttpRequest request{
        "POST",
        "http://127.0.0.1:" + std::to_string(server.port()) + "/api/openai/chat",
        {{"Authorization", "Bearer " + server.identity().mint_for("user-1")},
         {"Content-Type", "application/json"},
         {"Accept", "text/event-stream"}},
        turn_for(kRelays[0])};
    request.timeout = std::chrono::minutes(2);
    net::asio::co_spawn(
        io,
        [&]() -> net::awaitable<void> {
          auto opened = co_await client.open(request);
          if (!opened) {
            paused.set_value();
            co_return;
          }
          auto& answer = **opened;
          SseReader reader;
          std::vector<SseEvent> events;
          bool first = true;
          for (;;) {
            auto piece = co_await answer.next();
            if (!piece || piece->empty()) break;
            // The closing event repeats the whole 12 MB: past the reader's
            // line limit, and not needed here.
            if (!reader.feed(*piece, events)) break;
            for (const auto& event : events)
              if (event.event == "delta")
                text_bytes += json::parse(event.data).at("text").get<std::string>().size();
            events.clear();
            if (first) {
              first = false;
              paused.set_value();
              resumed.wait();  // reads nothing meanwhile
            }
          }
        },
        net::asio::detached);
    io.run();
  });
  paused.get_future().wait();
  // Nothing is there to await: the provider should stay stuck. Were the
  // service to read on regardless, it would write all 12 MB well within this.
  EXPECT_FALSE(provider.server().await_pieces(kPieces, std::chrono::seconds(3)))
      << "the provider finished while the caller read nothing";
  resume.set_value();
  caller.join();
  EXPECT_EQ(text_bytes, kPieces * 2000);
  EXPECT_TRUE(provider.server().await_pieces(kPieces, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace glimmet::server::testing::streamed_relays
