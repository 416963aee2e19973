// What strangers can make the service hold: connections at once, request
// bodies in flight (counted before they are read, waiting for room or
// refused), and the parsed form of large JSON bodies.
#include <gtest/gtest.h>

#include <thread>

#include "server/common/client_address.hpp"
#include "server/common/rate_limit.hpp"
#include "server/frame/body_budget.hpp"
#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
constexpr std::size_t kMiB = 1u << 20;

// A client connection that stays open between writes and reads.
class Client {
 public:
  explicit Client(unsigned short port) : stream_(io_) {
    stream_.connect(net::tcp::endpoint(net::asio::ip::make_address("127.0.0.1"), port));
  }
  void send(const std::string& bytes) {
    net::asio::write(stream_.socket(), net::asio::buffer(bytes));
  }
  // What the server sends until it closes, or until `enough` has arrived.
  std::string receive(std::string_view enough = {}, std::chrono::milliseconds wait = 5s) {
    std::string received;
    char chunk[4096];
    boost::system::error_code ec;
    while (enough.empty() || received.find(enough) == std::string::npos) {
      stream_.expires_after(wait);
      const auto n = stream_.read_some(net::asio::buffer(chunk), ec);
      received.append(chunk, n);
      if (ec) break;
    }
    return received;
  }

 private:
  net::asio::io_context io_;
  net::beast::tcp_stream stream_;
};

std::string upload_head(std::size_t length, bool expect_continue = false) {
  return "POST /api/test/echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(length) + "\r\n" + (expect_continue ? "Expect: 100-continue\r\n" : "") +
         "\r\n";
}

// Waits for state the server changes on its own threads (there is no event
// to await from outside); gives up after a few seconds.
template <class Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(10ms);
  return condition();
}

TEST(BodyBudget, GrantsInOrderKeepsRoomForSmallBodiesAndGivesUpInTime) {
  BodyBudget budget(8 * kMiB, 100ms);
  net::asio::io_context io;
  auto first = budget.reservation();
  auto second = budget.reservation();
  auto small = budget.reservation();
  std::optional<bool> waited_in_vain, granted_after_release;
  net::asio::co_spawn(
      io,
      [&]() -> net::awaitable<void> {
        EXPECT_TRUE(co_await first.grow_to(6 * kMiB));
        // Large grows stop at seven eighths; small ones may use the rest.
        waited_in_vain = co_await second.grow_to(2 * kMiB);
        EXPECT_TRUE(small.try_grow_to(kMiB / 2));
        // Waiting for room that a finishing request returns.
        net::asio::co_spawn(
            io, [&]() -> net::awaitable<void> { co_return first.release(); }, net::asio::detached);
        granted_after_release = co_await second.grow_to(2 * kMiB);
      },
      net::asio::detached);
  io.run();
  EXPECT_EQ(waited_in_vain, false);
  EXPECT_EQ(granted_after_release, true);
  EXPECT_EQ(budget.in_use(), 2 * kMiB + kMiB / 2);
  second.release();
  small.release();
  EXPECT_EQ(budget.in_use(), 0u);
  // More than the large share can ever hold is known at once.
  EXPECT_FALSE(budget.reservation().fits_ever(8 * kMiB));
}

class HeldBodies : public ::testing::Test {
 protected:
  TestServer server{[](ServerConfig& config) {
    config.body_budget = kMiB;
    config.body_budget_wait = 300ms;
  }};
  const std::size_t kBody = 900 * 1024;

  bool budget_holds(std::size_t bytes) {
    return eventually([&] { return server.api().body_budget().in_use() >= bytes; });
  }
};

TEST_F(HeldBodies, ABodyBeyondTheBudgetWaitsThenGets503AndNo100Continue) {
  Client slow(server.port());
  slow.send(upload_head(kBody) + "[\"");  // and then nothing for a while
  ASSERT_TRUE(budget_holds(kBody));

  Client second(server.port());
  second.send(upload_head(kBody, true));
  const auto refused = second.receive();
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 503")) << refused.substr(0, 200);
  EXPECT_EQ(refused.find("100 Continue"), std::string::npos);
  EXPECT_NE(refused.find("SERVICE_BUSY"), std::string::npos);
  EXPECT_NE(refused.find("Retry-After: 5"), std::string::npos);
  // Requests without a body are not held back.
  EXPECT_EQ(server.get("/api/diagnostics/health").status, 200);

  // Once the slow body is done, its room is free for the next one.
  slow.send(std::string(kBody - 4, 'a') + "\"]");
  EXPECT_TRUE(slow.receive("\r\n\r\n").starts_with("HTTP/1.1 401"));
  ASSERT_TRUE(eventually([&] { return server.api().body_budget().in_use() == 0; }));
  Client third(server.port());
  third.send(upload_head(kBody, true));
  EXPECT_TRUE(third.receive("\r\n\r\n").starts_with("HTTP/1.1 100 Continue"));
}

TEST(ParsedBodies, NeedRoomInTheBudgetAndStrangersNeverGetThemBuilt) {
  TestServer server([](ServerConfig& config) { config.body_budget = 8 * kMiB; });
  server.api().router().add("POST", "/api/test/echo",
                            [](ApiRequest& request) -> net::awaitable<ApiResponse> {
                              co_return ApiResponse::json(200, {{"size", request.body.size()}});
                            });
  // 1.5 million small values: a few MiB of text, far more once parsed.
  std::string many = "[1";
  for (int i = 1; i < 1'500'000; ++i) many += ",1";
  many += "]";
  const auto stranger =
      server.request("POST", "/api/test/echo", {{"Content-Type", "application/json"}}, many);
  EXPECT_EQ(stranger.status, 401);
  const auto member = server.signed_in("POST", "/api/test/echo", many);
  EXPECT_EQ(member.status, 413) << member.body.substr(0, 200);
  // A large body that is mostly one string parses as before.
  const auto text = server.signed_in("POST", "/api/test/echo",
                                     json::array({std::string(3 * kMiB, 'x'), 2}).dump());
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.json()["size"], 2);
  // Malformed large bodies are still refused before the identity check.
  const auto broken =
      server.request("POST", "/api/test/echo", {{"Content-Type", "application/json"}}, many + ",");
  EXPECT_EQ(broken.status, 400);
  EXPECT_EQ(broken.json()["error"], "SyntaxError");
}

TEST(Connections, BeyondTheCapGet503AtOnce) {
  TestServer server([](ServerConfig& config) { config.max_connections = 2; });
  {
    Client one(server.port()), two(server.port());
    ASSERT_TRUE(eventually([&] { return server.api().connections() == 2; }));
    const auto refused = server.raw("GET /api/diagnostics/health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 503")) << refused.substr(0, 100);
    EXPECT_NE(refused.find("SERVICE_BUSY"), std::string::npos);
  }
  ASSERT_TRUE(eventually([&] { return server.api().connections() == 0; }));
  EXPECT_EQ(server.get("/api/diagnostics/health").status, 200);
}

// Behind trusted proxies the client is the right-most hop no trusted proxy
// wrote; what the client itself put on the left never counts.
TEST(ClientAddresses, AreReadFromTheRightPastTrustedProxies) {
  const TrustedProxies proxies{{"10.0.0.1", "10.0.0.2"}, false};
  struct Case {
    std::string peer;
    std::vector<std::string> forwarded;  // one header line each
    std::string client;
  };
  const Case cases[] = {
      {"203.0.113.9", {"1.2.3.4"}, "203.0.113.9"},  // not a proxy: its header is its own
      {"10.0.0.1", {"6.6.6.6, 203.0.113.7"}, "203.0.113.7"},
      {"10.0.0.1", {"6.6.6.6, 203.0.113.7, 10.0.0.2"}, "203.0.113.7"},
      {"10.0.0.1", {"6.6.6.6", "203.0.113.7"}, "203.0.113.7"},
      {"::ffff:10.0.0.1", {" 203.0.113.7 "}, "203.0.113.7"},
      {"10.0.0.1", {"10.0.0.2"}, "10.0.0.2"},
      {"10.0.0.1", {}, "10.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peer);
    Header head;
    for (const auto& line : c.forwarded) head.insert("X-Forwarded-For", line);
    ApiRequest request{head, "/", ""};
    request.peer = c.peer;
    EXPECT_EQ(client_address(request, proxies), c.client);
  }
  Header head;
  head.insert("X-Forwarded-For", "6.6.6.6, 203.0.113.7");
  ApiRequest request{head, "/", ""};
  request.peer = "127.0.0.1";
  EXPECT_EQ(client_address(request, {{}, true}), "203.0.113.7");  // one proxy, whatever it is
}

TEST(RateLimits, RefillEvenlyOverAMinutePerKey) {
  RateLimit limit(2);
  const auto t0 = RateLimit::Clock::now();
  EXPECT_FALSE(limit.admit("a", t0));
  EXPECT_FALSE(limit.admit("a", t0));
  EXPECT_EQ(limit.admit("a", t0), std::chrono::seconds(30));
  EXPECT_FALSE(limit.admit("b", t0));  // each key its own
  EXPECT_FALSE(limit.admit("a", t0 + std::chrono::seconds(30)));
  EXPECT_FALSE(RateLimit(0).admit("a", t0));  // 0: no limit
}

// What one account may spend of the operator's keys and mail a minute.
TEST(AccountLimits, AnswerTooManyRequestsPerAccountWithAReadableReason) {
  ScopedEnv chat("RATE_LIMIT_CHAT_PER_MINUTE", "2");
  ScopedEnv documents("RATE_LIMIT_EXTRACT_PER_MINUTE", "1");
  TestServer server;
  const auto as = [&](const std::string& uid, const std::string& path, const json& body) {
    return server.request("POST", path,
                          {{"Authorization", "Bearer " + server.identity().mint_for(uid)},
                           {"Content-Type", "application/json"}},
                          body.dump());
  };
  const json prompt = {{"prompt", "hi"}, {"history", json::array()}};
  EXPECT_NE(as("ada", "/api/claude/chat", prompt).status, 429);
  EXPECT_NE(as("ada", "/api/gemini/chat", prompt).status, 429);  // one budget for every relay
  const auto over = as("ada", "/api/openai/chat", prompt);
  EXPECT_EQ(over.status, 429);
  EXPECT_EQ(over.json()["code"], "RATE_LIMITED");
  EXPECT_EQ(over.json()["error"],
            "Too many chat requests from this account. Try again in 30 seconds.");
  EXPECT_EQ(over.header("Retry-After"), "30");
  EXPECT_NE(as("grace", "/api/claude/chat", prompt).status, 429);

  const json document = {{"fileBase64", "aGk="}, {"fileName", "a.txt"}};
  EXPECT_EQ(as("ada", "/api/extract-document", document).status, 200);
  EXPECT_EQ(as("ada", "/api/extract-document", document).json()["error"],
            "Too many documents from this account. Try again in 60 seconds.");
  // Strangers are still told to sign in first.
  EXPECT_EQ(server.request("POST", "/api/claude/chat", {}, prompt.dump()).status, 401);
}

}  // namespace
}  // namespace glimmet::server::testing
