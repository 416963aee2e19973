// The order requests pass through: origin rules first, then the identity
// check, then the endpoint or the not-found answer, with one log line each.
#include <gtest/gtest.h>

#include <regex>

#include "server/frame/api_error.hpp"
#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {
namespace {

TEST(OriginRules, DecideBeforeAnythingElse) {
  TestServer server;
  struct Case {
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"http://localhost:8080", true},  // development server
      {"http://localhost:5173", true},
      {"http://localhost", true},  // listed loopback origin
      {"https://localhost", true},
      {"capacitor://localhost", true},
      {"https://evil.example", false},
      {"http://localhost:80a", false},
      {"http://localhost:", false},
      {"https://localhost:8080", false},  // development origins are plain HTTP only
      {"http://127.0.0.1:8080", false},
      {"http://localhost.evil.example", false},
      {"null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    for (const char* method : {"GET", "OPTIONS"}) {
      SCOPED_TRACE(method);
      auto reply = server.request(method, "/api/diagnostics/health", {{"Origin", c.origin}});
      if (c.allowed) {
        EXPECT_EQ(reply.status, std::string(method) == "GET" ? 200 : 204);
        EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), c.origin);
        EXPECT_EQ(reply.header("Vary"), "Origin");
      } else {
        EXPECT_EQ(reply.status, 403);
        EXPECT_EQ(reply.json(), nlohmann::json({{"error", "ORIGIN_NOT_ALLOWED"}}));
      }
    }
  }
}

// The service's own origin is known from its port and its configured
// names, never from the Host header: a page on a name that resolves to the
// service (DNS rebinding) writes that header itself.
TEST(OriginRules, OwnOriginsAreLoopbackOrConfiguredNamesAndNeverTheHostHeader) {
  TestServer server([](ServerConfig& config) {
    config.production = true;
    config.own_origins = {"https://den.example.org"};
  });
  const auto own = std::to_string(server.port());
  struct Case {
    std::string host;
    std::string origin;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + own, "http://127.0.0.1:" + own, 200},
      {"localhost:" + own, "http://localhost:" + own, 200},
      {"[::1]:" + own, "http://[::1]:" + own, 200},
      {"den.example.org", "https://den.example.org", 200},
      {"rebind.evil.example:" + own, "http://rebind.evil.example:" + own, 403},
      {"192.168.1.5:" + own, "http://192.168.1.5:" + own, 403},
      {"den.example.org", "https://den.example.org.evil.example", 403},
      // Development servers are allowed outside production only.
      {"localhost:" + own, "http://localhost:5173", 403},
      {"127.0.0.1:" + own, "http://127.0.0.1:1", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    auto reply =
        server.request("GET", "/api/diagnostics/health", {{"Host", c.host}, {"Origin", c.origin}});
    EXPECT_EQ(reply.status, c.status);
  }
}

TEST(OriginRules, PreflightSkipsTheIdentityCheck) {
  TestServer server;
  auto reply = server.request(
      "OPTIONS", "/api/claude/chat",
      {{"Origin", "http://localhost:3000"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(reply.status, 204);
  EXPECT_TRUE(reply.body.empty());
  EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), "http://localhost:3000");
  EXPECT_EQ(reply.header("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE, OPTIONS");
  EXPECT_EQ(reply.header("Access-Control-Allow-Headers"),
            "Content-Type, Authorization, X-Requested-With");
  EXPECT_FALSE(reply.has_header("Access-Control-Allow-Credentials"));
}

TEST(OriginRules, RequestsWithoutOriginPassWithoutOriginHeaders) {
  TestServer server;
  auto reply = server.get("/api/diagnostics/health");
  EXPECT_EQ(reply.status, 200);
  EXPECT_FALSE(reply.has_header("Access-Control-Allow-Origin"));
  EXPECT_EQ(reply.header("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE, OPTIONS");
}

TEST(UnknownApiRoutes, NeedATokenFirstThenAnswerNotFound) {
  TestServer server;
  auto anonymous = server.request("DELETE", "/api/nothing/here?x=1");
  EXPECT_EQ(anonymous.status, 401);
  EXPECT_EQ(anonymous.json()["error"], "AUTH_REQUIRED");

  auto known = server.signed_in("DELETE", "/api/nothing/here?x=1");
  EXPECT_EQ(known.status, 404);
  EXPECT_EQ(known.json(),
            nlohmann::json(
                {{"error", "ENDPOINT_NOT_FOUND"},
                 {"message", "The API endpoint DELETE /api/nothing/here?x=1 does not exist."}}));
}

TEST(Endpoints, MatchMethodAndExactPath) {
  TestServer server;
  // The path is public whatever the method, but only GET has an endpoint.
  EXPECT_EQ(server.request("POST", "/api/diagnostics/health").status, 404);
  EXPECT_EQ(server.signed_in("GET", "/api/diagnostics/health/").status, 404);
}

TEST(MountedServices, GetTheirWholePrefixWithoutTheApiGuard) {
  TestServer server([](ServerConfig& config) { config.production = true; });
  server.api().router().mount("/cloud/", [](ApiRequest& request) -> net::awaitable<ApiResponse> {
    co_return ApiResponse::json(
        200, {{"method", request.method()}, {"path", request.path}, {"body", request.body}});
  });
  auto reply = server.request("PATCH", "/cloud/v1/documents/a/b?x=1",
                              {{"Content-Type", "application/json"}}, R"({"k":1})");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json(),
            nlohmann::json(
                {{"method", "PATCH"}, {"path", "/cloud/v1/documents/a/b"}, {"body", {{"k", 1}}}}));
  EXPECT_EQ(server.request("GET", "/cloud/x", {{"Origin", "https://evil.example"}}).status, 403);
}

TEST(RequestLog, OneLinePerAnsweredRequestAndNoneForRefusedOnes) {
  LogCapture log;
  TestServer server;
  server.request("GET", "/api/diagnostics/health", {{"Origin", "https://evil.example"}});
  server.request("GET", "/api/secret");
  server.get("/api/diagnostics/health?probe=1");

  const auto text = log.wait_for("/api/diagnostics/health?probe=1");
  const std::regex line(
      R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\] GET /api/diagnostics/health\?probe=1 200 \(\d+ms\))");
  EXPECT_TRUE(std::regex_search(text, line)) << text;
  EXPECT_EQ(text.find("/api/secret"), std::string::npos) << text;
  EXPECT_EQ(text.find("evil"), std::string::npos) << text;
}

TEST(HandlerErrors, BecomeTheErrorAnswer) {
  LogCapture log;
  TestServer server;
  server.api().router().add("GET", "/api/test/fails",
                            [](ApiRequest&) -> net::awaitable<ApiResponse> {
                              throw std::runtime_error("disk on fire");
                              co_return ApiResponse{};
                            });
  server.api().router().add("GET", "/api/test/teapot",
                            [](ApiRequest&) -> net::awaitable<ApiResponse> {
                              throw ApiError(418, "TeapotError", "short and stout");
                              co_return ApiResponse{};
                            });
  auto crash = server.signed_in("GET", "/api/test/fails");
  EXPECT_EQ(crash.status, 500);
  EXPECT_EQ(crash.json(), nlohmann::json({{"error", "Error"}, {"message", "disk on fire"}}));
  auto typed = server.signed_in("GET", "/api/test/teapot");
  EXPECT_EQ(typed.status, 418);
  EXPECT_EQ(typed.json(),
            nlohmann::json({{"error", "TeapotError"}, {"message", "short and stout"}}));
  EXPECT_NE(log.wait_for("Global API Error").find("Global API Error: Error: disk on fire"),
            std::string::npos);
  // The service is still there.
  EXPECT_EQ(server.get("/api/diagnostics/health").status, 200);
}

}  // namespace
}  // namespace glimmet::server::testing
