// Every persona of a turn on one streamed request: the channels stream at
// once, each ends as a stream of its own would, the per-account limit and the
// request log count each one, and the caller leaving or not reading holds
// every channel.
#include "server/frame/stream_channels.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "server/tests/relay_streams.hpp"

namespace glimmet::server::testing::relay_streams::channels {
namespace {

// The fakes of the relays, one per provider address (OpenAI and Copilot share one).
struct Providers {
  ProviderEnv env;
  std::map<std::string, Provider> by_address;

  Provider& of(const Relay& relay) {
    auto it = by_address.find(relay.base_variable);
    if (it == by_address.end())
      it = by_address.emplace(relay.base_variable, provider_for(relay, env)).first;
    return it->second;
  }
};

json channel(const std::string& id, const Relay& relay) {
  return {{"id", id}, {"endpoint", relay.path}, {"body", turn_for(relay)}};
}

// Events of one channel as the caller saw them, its id taken out.
struct ChannelEvents {
  std::string deltas;
  std::vector<std::string> names;
  json closing;  // the data of its done or error event
};

struct Fanned {
  Streamed raw;
  std::map<std::string, ChannelEvents> channels;
};

// Reads the channels' events; `seen` hears each one (false stops reading).
Fanned fan(TestServer& server, const json& channels,
           const std::function<bool(const std::string& id, const SseEvent&)>& seen = {},
           std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  Fanned out;
  out.raw = stream_events(
      server, "/api/chat/streams", json{{"channels", channels}}.dump(),
      [&](const SseEvent& event) {
        // The id comes first, whatever the event carries.
        EXPECT_TRUE(event.data.starts_with("{\"id\":\"")) << event.data;
        auto data = json::parse(event.data);
        const auto id = data.at("id").get<std::string>();
        auto& mine = out.channels[id];
        EXPECT_TRUE(mine.closing.is_null()) << id << " had an event after its end";
        mine.names.push_back(event.event);
        if (event.event == "delta")
          mine.deltas += data.at("text").get<std::string>();
        else
          mine.closing = data;
        return !seen || seen(id, event);
      },
      timeout);
  return out;
}

std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(StreamChannels, EveryChannelStreamsAtOnceThenEndsAsItsOwnStreamWould) {
  Providers providers;
  // Every provider holds its reply's end until all ten channels have had a
  // piece: channels taken one after another would never get there.
  auto gate = std::make_shared<fakes::FakeGate>();
  json channels = json::array();
  for (int i = 0; i < 10; ++i) {
    const auto& relay = kRelays[i % 7];
    StreamOrder order;
    order.texts = kTexts;
    order.hold_last = gate;
    providers.of(relay).script().push_stream(order);
    channels.push_back(channel("persona-" + std::to_string(i), relay));
  }
  LogCapture log;
  TestServer server;

  std::set<std::string> started;
  const auto out = fan(
      server, channels,
      [&](const std::string& id, const SseEvent& event) {
        if (event.event == "delta" && started.insert(id).second && started.size() == 10)
          gate->open();
        return true;
      },
      std::chrono::seconds(20));
  gate->open();
  EXPECT_EQ(started.size(), 10u) << "the channels did not all stream at once";
  ASSERT_FALSE(out.raw.failure);
  EXPECT_EQ(out.raw.status, 200);
  EXPECT_EQ(out.raw.content_type, "text/event-stream; charset=utf-8");
  ASSERT_EQ(out.channels.size(), 10u);
  for (const auto& [id, events] : out.channels) {
    SCOPED_TRACE(id);
    EXPECT_EQ(events.deltas, kWhole);
    EXPECT_EQ(events.names.back(), "done");
    EXPECT_EQ(events.closing, json({{"id", id}, {"text", kWhole}}));
  }
  // One log line per channel, with its own endpoint, and one for the whole.
  const auto lines = log.wait_for("POST /api/chat/streams 200");
  std::size_t channel_lines = 0;
  for (const auto& relay : kRelays)
    channel_lines += count(lines, std::string("POST ") + relay.path + " 200");
  EXPECT_EQ(channel_lines, 10u);
}

TEST(StreamChannels, FailuresAndTheAccountLimitAreEachChannelsOwn) {
  Providers providers;
  providers.env.set("RATE_LIMIT_CHAT_PER_MINUTE", "4");
  const auto& openai = kRelays[0];
  const auto& deepseek = kRelays[2];
  const auto& grok = kRelays[4];
  const auto& claude = kRelays[5];
  const auto refusal = FakeResponse::json(429, wire::anthropic_error("rate_limit_error", "slow"));
  providers.of(claude).script().push(refusal);
  LogCapture log;
  TestServer server;
  // The whole answer this refusal gets, for comparison (the account's first request).
  const auto whole = server.signed_in("POST", claude.path, turn_for(claude).dump());
  providers.of(claude).script().push(refusal);
  StreamOrder fine;
  fine.texts = kTexts;
  providers.of(openai).script().push_stream(fine);
  StreamOrder broken;
  broken.texts = {"Half ", "a reply"};
  broken.error = wire::StreamError{503, "overloaded_error", "Overloaded"};
  providers.of(deepseek).script().push_stream(broken);

  // Admitted in the order listed: the fifth request of the minute is refused.
  const auto out =
      fan(server, json::array({channel("fine", openai), channel("refused", claude),
                               channel("broken", deepseek), channel("limited", grok)}));
  ASSERT_FALSE(out.raw.failure);
  EXPECT_EQ(out.raw.status, 200);
  EXPECT_EQ(out.channels.at("fine").closing, json({{"id", "fine"}, {"text", kWhole}}));

  auto refused = whole.json();
  refused["status"] = 429;
  refused["id"] = "refused";
  EXPECT_EQ(out.channels.at("refused").names, std::vector<std::string>{"error"});
  EXPECT_EQ(out.channels.at("refused").closing, refused);

  EXPECT_EQ(out.channels.at("broken").deltas, "Half a reply");
  EXPECT_EQ(out.channels.at("broken").closing,
            json({{"id", "broken"}, {"error", "Overloaded"}, {"status", 500}}));

  const auto& limited = out.channels.at("limited").closing;
  EXPECT_EQ(limited["code"], "RATE_LIMITED");
  EXPECT_EQ(limited["status"], 429);
  EXPECT_GE(limited["retryAfterSeconds"].get<int>(), 1);
  EXPECT_TRUE(providers.of(grok).server().requests().empty());

  const auto lines = log.wait_for("POST /api/chat/streams 200");
  EXPECT_EQ(count(lines, "POST /api/openai/chat 200"), 1u);
  EXPECT_EQ(count(lines, "POST /api/claude/chat 429"), 2u);  // the whole answer's, the channel's
  EXPECT_EQ(count(lines, "POST /api/deepseek/chat 200"), 1u);
  EXPECT_EQ(count(lines, "POST /api/grok/chat 429"), 1u);
}

TEST(StreamChannels, ARequestThatCannotBeCarriedIsRefusedWhole) {
  Providers providers;
  const auto& openai = kRelays[0];
  providers.of(openai);
  TestServer server;
  const auto fine = channel("a", openai);
  auto with = [&](const char* member, json value) {
    auto changed = fine;
    changed[member] = std::move(value);
    return json{{"channels", {changed}}};
  };
  json too_many = json::array();
  for (std::size_t i = 0; i <= kMaxStreamChannels; ++i)
    too_many.push_back(channel("c" + std::to_string(i), openai));
  const std::pair<const char*, json> cases[] = {
      {"no channels", json::object()},
      {"an empty list", {{"channels", json::array()}}},
      {"more than the most", {{"channels", too_many}}},
      {"no id", with("id", nullptr)},
      {"an empty id", with("id", "")},
      {"a shared id", {{"channels", {fine, fine}}}},
      {"an endpoint that does not stream", with("endpoint", "/api/weather")},
      {"an unknown endpoint", with("endpoint", "/api/nowhere/chat")},
      {"a body that is no object", with("body", "Hi")},
  };
  const net::Headers asks = {{"Accept", "text/event-stream"}};
  for (const auto& [what, body] : cases) {
    SCOPED_TRACE(what);
    const auto reply = server.signed_in("POST", "/api/chat/streams", body.dump(), asks);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json()["error"], "INVALID_CHANNELS");
  }
  const auto body = json{{"channels", {fine}}}.dump();
  EXPECT_EQ(server.signed_in("POST", "/api/chat/streams", body).status, 406);
  EXPECT_EQ(
      server
          .request("POST", "/api/chat/streams",
                   {{"Accept", "text/event-stream"}, {"Content-Type", "application/json"}}, body)
          .status,
      401);
  EXPECT_TRUE(providers.of(openai).server().requests().empty());
}

TEST(StreamChannels, TheCallerLeavingCancelsEveryChannelsProviderRequest) {
  Providers providers;
  auto gate = std::make_shared<fakes::FakeGate>();
  const Relay* relays[] = {&kRelays[0], &kRelays[5], &kRelays[6]};
  json channels = json::array();
  for (const auto* relay : relays) {
    StreamOrder order;
    order.texts = {"first", "never"};
    order.hold_last = gate;
    providers.of(*relay).script().push_stream(order);
    channels.push_back(channel(relay->path, *relay));
  }
  TestServer server;
  std::set<std::string> started;
  // Stop: the caller goes once every channel has had its first piece.
  fan(server, channels, [&](const std::string& id, const SseEvent& event) {
    if (event.event == "delta") started.insert(id);
    return started.size() < 3;
  });
  EXPECT_EQ(started.size(), 3u);
  for (const auto* relay : relays)
    EXPECT_TRUE(providers.of(*relay).server().await_abandoned(1, std::chrono::seconds(10)))
        << relay->path;
  gate->open();
}

// The delta bytes of each channel in a raw stream, read line by line with no
// limit on a line's length (a closing event repeats its whole 12 MB reply).
struct DeltaCounter {
  std::map<std::string, std::size_t> bytes;
  std::size_t closed = 0;

  void feed(std::string_view piece) {
    buffer_.append(piece);
    std::size_t start = 0;
    for (;;) {
      const auto end = buffer_.find('\n', scanned_);
      if (end == std::string::npos) break;
      line(std::string_view(buffer_).substr(start, end - start));
      start = scanned_ = end + 1;
    }
    buffer_.erase(0, start);
    scanned_ = buffer_.size();
  }

 private:
  void line(std::string_view text) {
    if (text.starts_with("event: ")) event_ = text.substr(7);
    if (!text.starts_with("data: ")) return;
    if (event_ == "delta") {
      const auto data = json::parse(text.substr(6));
      bytes[data.at("id")] += data.at("text").get<std::string>().size();
    } else {
      ++closed;
    }
  }
  std::string buffer_;
  std::size_t scanned_ = 0;
  std::string event_;
};

TEST(StreamChannels, ACallerThatStopsReadingHoldsEveryChannelBack) {
  Providers providers;
  // 12 MB of reply per channel in 2 kB pieces: more than the sockets
  // between the providers and a caller that reads nothing hold.
  constexpr std::size_t kPieces = 6000;
  const Relay* relays[] = {&kRelays[0], &kRelays[2]};
  json channels = json::array();
  for (const auto* relay : relays) {
    StreamOrder order;
    order.texts.assign(kPieces, std::string(2000, 'x'));
    providers.of(*relay).script().push_stream(order);
    channels.push_back(channel(relay->path, *relay));
  }
  TestServer server;

  DeltaCounter counter;
  StallingCaller caller(server, "/api/chat/streams", json{{"channels", channels}}.dump(),
                        [&](std::string_view piece) {
                          counter.feed(piece);
                          return counter.closed < 2;
                        });
  caller.await_stall();
  // Nothing is there to await: the providers should stay stuck.
  for (const auto* relay : relays)
    EXPECT_FALSE(
        providers.of(*relay).server().await_pieces(kPieces, std::chrono::milliseconds(1500)))
        << relay->path << " finished while the caller read nothing";
  caller.finish();
  for (const auto* relay : relays) {
    EXPECT_EQ(counter.bytes[relay->path], kPieces * 2000) << relay->path;
    EXPECT_TRUE(providers.of(*relay).server().await_pieces(kPieces, std::chrono::seconds(10)));
  }
}

}  // namespace
}  // namespace glimmet::server::testing::relay_streams::channels
