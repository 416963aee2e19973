// Clients that misbehave at the connection level: huge heads, stalls, and
// half-sent requests cost a timer, never a thread.
#include <gtest/gtest.h>

#include <thread>

#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {
namespace {

TEST(ConnectionLimits, OversizedHeaderBlockGets431) {
  TestServer server;
  const auto reply = server.raw("GET /api/diagnostics/health HTTP/1.1\r\nHost: x\r\nX-Big: " +
                                std::string(32 * 1024, 'a') + "\r\n\r\n");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 431")) << reply.substr(0, 100);
}

TEST(ConnectionLimits, StalledClientsAreDroppedWhileOthersAreServed) {
  TestServer server([](ServerConfig& config) {
    config.threads = 1;
    config.head_timeout = std::chrono::seconds(1);
    config.body_idle_timeout = std::chrono::seconds(1);
  });
  std::string half_head, half_body;
  std::thread stalled_head(
      [&] { half_head = server.raw("GET /api/diagnostics/health HTTP/1.1\r\nHost:"); });
  std::thread stalled_body([&] {
    half_body = server.raw(
        "POST /api/diagnostics/health HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{");
  });
  // With its only thread free, the server keeps answering others meanwhile.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(server.get("/api/diagnostics/health").status, 200);
  stalled_head.join();
  stalled_body.join();
  // Both were closed by the server (raw() returns on close, well before its 5 s wait).
  EXPECT_EQ(half_head, "");
  EXPECT_EQ(half_body, "");
}

TEST(ConnectionLimits, KeepAliveServesSeveralRequestsOnOneConnection) {
  TestServer server;
  const std::string one = "GET /api/diagnostics/health HTTP/1.1\r\nHost: x\r\n\r\n";
  const auto reply = server.raw(
      one + one + "GET /api/config/google HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  std::size_t answers = 0;
  for (auto at = reply.find("HTTP/1.1 200"); at != std::string::npos;
       at = reply.find("HTTP/1.1 200", at + 1))
    ++answers;
  EXPECT_EQ(answers, 3u);
}

TEST(ConnectionLimits, GarbageIsNotAnHttpRequest) {
  TestServer server;
  const auto reply = server.raw(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11));
  EXPECT_EQ(reply.find("HTTP/1.1 200"), std::string::npos);
  EXPECT_EQ(server.get("/api/diagnostics/health").status, 200);
}

}  // namespace
}  // namespace glimmet::server::testing
