// The outgoing client against a loopback peer: what it sends, what it reads
// back, and how each way of failing is reported.
#include "core/net/http_client.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "tests/fakes/fake_server.hpp"

namespace glimmet::net {
namespace {

// Runs one send to its end on a private io_context. io.run returns once the coroutine has
// finished, so outcome is filled by then and the locals the lambda refers to are still alive.
core::Result<HttpResponse, HttpError> run(HttpClient& client, HttpRequest request) {
  asio::io_context io;
  std::optional<core::Result<HttpResponse, HttpError>> outcome;
  asio::co_spawn(
      io, [&]() -> awaitable<void> { outcome.emplace(co_await client.send(std::move(request))); },
      asio::detached);
  io.run();
  return std::move(*outcome);
}

TEST(HttpClient, SendsTheRequestAndReadsTheAnswer) {
  fakes::FakeServer peer;
  peer.route("POST", "/v1/echo", [](const fakes::FakeRequest& r) {
    auto reply = fakes::FakeResponse::json(201, R"({"got":")" + r.body + R"("})");
    // The peer returns the key it received, which lets the reply show that custom headers arrive.
    reply.headers.emplace_back("X-Seen-Key", std::string(r.header("x-api-key")));
    return reply;
  });
  HttpClient client;
  HttpRequest request{"POST",
                      peer.base_url() + "/v1/echo?x=1",
                      {{"x-api-key", "k1"}, {"Content-Type", "text/plain"}},
                      "hello"};
  auto reply = run(client, request);
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->status, 201);
  EXPECT_EQ(reply->body, R"({"got":"hello"})");
  // Sent as X-Seen-Key and asked for in lower case, so this also covers the case-insensitive
  // lookup.
  EXPECT_EQ(reply->header("x-seen-key"), "k1");
  EXPECT_EQ(reply->header("content-type"), "application/json");
  const auto seen = peer.requests().back();
  EXPECT_EQ(seen.target, "/v1/echo?x=1");
  // The request sets no Content-Length; build_request derives it from the five bytes of "hello".
  EXPECT_EQ(seen.header("Content-Length"), "5");
  EXPECT_FALSE(seen.header("User-Agent").empty());
}

// A 429 is a complete answer, so it arrives as a value, and success() is what tells it from a 2xx.
TEST(HttpClient, ErrorStatusesAreAnswersNotFailures) {
  fakes::FakeServer peer;
  peer.route("GET", "/limited", [](const fakes::FakeRequest&) {
    return fakes::FakeResponse::json(429, R"({"error":{"message":"Rate limit"}})");
  });
  HttpClient client;
  auto reply = run(client, {"GET", peer.base_url() + "/limited"});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 429);
  EXPECT_FALSE(reply->success());
}

TEST(HttpClient, ReportsEachKindOfFailure) {
  fakes::FakeServer peer;
  peer.route("GET", "/slow", [](const fakes::FakeRequest&) {
    // The 400 ms pause outlasts the 100 ms timeout that the "too slow" case sets.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return fakes::FakeResponse::json(200, "{}");
  });
  peer.route("GET", "/big", [](const fakes::FakeRequest&) {
    return fakes::FakeResponse::json(200, std::string(2048, 'x'));
  });
  // A chunked answer announces no total length, so the Content-Length check in exchange cannot
  // stop it; the parser's body limit has to.
  peer.route("GET", "/big-chunked", [](const fakes::FakeRequest&) {
    auto reply = fakes::FakeResponse::json(200, std::string(2048, 'x'));
    reply.headers.emplace_back("Transfer-Encoding", "chunked");
    return reply;
  });
  HttpClient client;
  struct Case {
    const char* name;
    HttpRequest request;
    HttpErrorKind kind;
  };
  // The requests fill HttpRequest by position: method, url, headers, body, timeout, response
  // limit. Both big cases set 2048 bytes against a limit of 1024. Port 1 on loopback is expected
  // to have no listener, and the .invalid domain is reserved so that it does not resolve.
  const Case cases[] = {
      {"not an address", {"GET", "no-scheme/x"}, HttpErrorKind::invalid_url},
      {"nobody listening", {"GET", "http://127.0.0.1:1/"}, HttpErrorKind::connect},
      {"too slow",
       {"GET", peer.base_url() + "/slow", {}, {}, std::chrono::milliseconds(100)},
       HttpErrorKind::timeout},
      {"too big",
       {"GET", peer.base_url() + "/big", {}, {}, std::chrono::seconds(5), 1024},
       HttpErrorKind::too_large},
      {"too big, chunked",
       {"GET", peer.base_url() + "/big-chunked", {}, {}, std::chrono::seconds(5), 1024},
       HttpErrorKind::too_large},
      {"TLS to a plain port",
       {"GET", "https://127.0.0.1:" + std::to_string(peer.port()) + "/"},
       HttpErrorKind::tls},
      {"unknown host", {"GET", "http://no-such-host.invalid/"}, HttpErrorKind::resolve},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, since the whole table shares the same checks.
    SCOPED_TRACE(c.name);
    auto reply = run(client, c.request);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, c.kind) << reply.error().message;
  }
}

}  // namespace
}  // namespace glimmet::net
