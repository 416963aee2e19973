// The chat relays for callers that ask for server-sent events: the reply's
// text as it arrives, then the very answer a whole reply would have been;
// failures before and during the stream; the caller leaving cancels the
// provider request.
#include <gtest/gtest.h>

#include <thread>

#include "server/tests/relay_streams.hpp"

namespace glimmet::server::testing::relay_streams::streamed {
namespace {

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

    const auto reply = stream(server, relay.path, turn_for(relay).dump());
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
    const auto whole = server.signed_in("POST", relay.path, turn_for(relay).dump());
    for (int i = 0; i < 2; ++i) provider.script().push(refusal);

    const auto reply = stream(server, relay.path, turn_for(relay).dump());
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
  const auto reply = stream(server, "/api/openai/chat", turn_for(kRelays[0]).dump());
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
    const auto reply = stream(server, c.relay.path, turn_for(c.relay).dump());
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
  const auto reply = stream(server, "/api/gemini/chat", turn_for(kRelays[6]).dump());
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
  const auto reply = stream(server, "/api/openai/chat", turn_for(kRelays[0]).dump(), 1);
  EXPECT_EQ(reply.deltas, "first");
  EXPECT_TRUE(provider.server().await_abandoned(1, std::chrono::seconds(10)));

  // Before the first byte: the provider is still thinking when the caller
  // goes.
  provider.script().set_delay(std::chrono::minutes(5));
  net::asio::io_context io;
  net::HttpClient client;
  auto cancellation = std::make_shared<net::Cancellation>();
  auto request = stream_request(server, "/api/openai/chat", turn_for(kRelays[0]).dump());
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

  std::size_t text_bytes = 0;
  SseReader reader;
  std::vector<SseEvent> events;
  StallingCaller caller(
      server, "/api/openai/chat", turn_for(kRelays[0]).dump(), [&](std::string_view piece) {
        // The closing event repeats the whole 12 MB: past the
        // reader's line limit, and not needed here.
        if (!reader.feed(piece, events)) return false;
        for (const auto& event : events)
          if (event.event == "delta")
            text_bytes += json::parse(event.data).at("text").get<std::string>().size();
        events.clear();
        return true;
      });
  caller.await_stall();
  // Nothing is there to await: the provider should stay stuck. Were the
  // service to read on regardless, it would write all 12 MB well within this.
  EXPECT_FALSE(provider.server().await_pieces(kPieces, std::chrono::seconds(3)))
      << "the provider finished while the caller read nothing";
  caller.finish();
  EXPECT_EQ(text_bytes, kPieces * 2000);
  EXPECT_TRUE(provider.server().await_pieces(kPieces, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace glimmet::server::testing::relay_streams::streamed
