// What strangers can make the service hold: connections at once, request
// bodies in flight (counted before they are read, waiting for room or
// refused), and the parsed form of large JSON bodies.
#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace glimmet::server::testing
