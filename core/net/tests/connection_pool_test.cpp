// Keep-alive connections: reused per host, bounded, dropped on time or when
// the peer closes them, and TLS sessions resumed on new connections.
#include <gtest/gtest.h>

#include "core/net/http_client.hpp"
#include "core/net/tests/tls_peer.hpp"
#include "tests/fakes/fake_server.hpp"

namespace glimmet::net::connection_pool_test {
namespace {

using Outcome = core::Result<HttpResponse, HttpError>;

// Runs `requests` one after another on one event loop (as a service's
// requests share its loop); `at_once` of them run side by side each round.
std::vector<Outcome> run(HttpClient& client, const std::vector<HttpRequest>& requests,
                         std::size_t at_once = 1) {
  asio::io_context io;
  std::vector<Outcome> outcomes;
  asio::co_spawn(
      io,
      [&]() -> awaitable<void> {
        for (std::size_t i = 0; i < requests.size(); i += at_once) {
          std::size_t pending = std::min(at_once, requests.size() - i);
          asio::steady_timer all_done(io, asio::steady_timer::time_point::max());
          for (std::size_t j = i; j < i + pending; ++j)
            asio::co_spawn(
                io,
                [&, j]() -> awaitable<void> {
                  outcomes.push_back(co_await client.send(requests[j]));
                  if (--pending == 0) all_done.cancel();
                },
                asio::detached);
          boost::system::error_code ec;
          co_await all_done.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        }
      },
      asio::detached);
  io.run();
  return outcomes;
}

fakes::FakeResponse ok() { return fakes::FakeResponse::json(200, R"({"ok":true})"); }

TEST(ConnectionPool, ReusesAKeptConnectionPerHost) {
  fakes::FakeServer peer;
  peer.route("POST", "/chat", [](const fakes::FakeRequest&) { return ok(); });
  HttpClient client;
  const HttpRequest chat{"POST", peer.base_url() + "/chat", {}, "{}"};
  const auto outcomes = run(client, {chat, chat, chat});
  for (const auto& outcome : outcomes) ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(peer.connections(), 1u);
  EXPECT_EQ(peer.requests().back().header("Connection"), "");
}

TEST(ConnectionPool, KeepsAtMostItsBoundAndDropsConnectionsOnTime) {
  fakes::FakeServer peer;
  peer.route("GET", "/", [](const fakes::FakeRequest&) { return ok(); });
  const HttpRequest get{"GET", peer.base_url() + "/"};
  {
    HttpClientOptions options;
    options.max_idle_per_host = 2;
    HttpClient client(options);
    // Four at once need four connections; two are kept, so the next four
    // open two more.
    const auto outcomes = run(client, {get, get, get, get, get, get, get, get}, 4);
    for (const auto& outcome : outcomes) ASSERT_TRUE(outcome);
    EXPECT_EQ(peer.connections(), 6u);
  }
  {
    HttpClientOptions options;
    options.idle_timeout = std::chrono::milliseconds(0);
    HttpClient client(options);
    const auto before = peer.connections();
    ASSERT_EQ(run(client, {get, get}).size(), 2u);
    EXPECT_EQ(peer.connections() - before, 2u);
  }
}

TEST(ConnectionPool, APeerThatClosesAKeptConnectionCostsNoFailure) {
  fakes::FakeServer peer;
  peer.route("GET", "/drop", [](const fakes::FakeRequest&) {
    auto reply = ok();
    reply.close_after = true;
    return reply;
  });
  peer.route("GET", "/short", [](const fakes::FakeRequest&) {
    auto reply = ok();
    reply.headers.emplace_back("Keep-Alive", "timeout=1");
    return reply;
  });
  HttpClient client;
  const HttpRequest drop{"GET", peer.base_url() + "/drop"};
  const HttpRequest brief{"GET", peer.base_url() + "/short"};
  const auto outcomes = run(client, {drop, drop, drop, brief, brief});
  for (const auto& outcome : outcomes) ASSERT_TRUE(outcome) << outcome.error().message;
  // Each dropped connection is noticed (or retried once) and replaced; a
  // peer that keeps connections for a second is not worth keeping one for.
  EXPECT_EQ(peer.connections(), 5u);
}

TEST(ConnectionPool, TlsConnectionsAreReusedAndSessionsResumed) {
  testing::TlsPeer peer;
  HttpClientOptions options;
  options.extra_ca_file = peer.ca_file().string();
  HttpClient client(options);
  const HttpRequest get{"GET", peer.base_url() + "/"};
  auto outcomes = run(client, {get, get, get});
  for (const auto& outcome : outcomes) {
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->body, "ok");
  }
  EXPECT_EQ(peer.handshakes(), 1);
  // Three at once need three connections: the two new ones resume the
  // first one's session instead of a full handshake.
  outcomes = run(client, {get, get, get}, 3);
  for (const auto& outcome : outcomes) ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_GE(peer.handshakes(), 2);
  EXPECT_EQ(peer.resumed(), peer.handshakes() - 1);
}

}  // namespace
}  // namespace glimmet::net::connection_pool_test
