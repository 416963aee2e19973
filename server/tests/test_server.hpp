#pragma once
// A real API service on an ephemeral loopback port, with a fake identity
// provider for its tokens, and a small blocking client to talk to it.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/endpoints/endpoints.hpp"
#include "tests/fakes/identity_provider.hpp"
#include "tests/support/environment.hpp"
#include "tests/support/http_client.hpp"
#include "tests/support/temp_folder.hpp"

namespace glimmet::server::testing {

using glimmet::testing::Reply;
using glimmet::testing::ScopedEnv;

class TestServer {
 public:
  explicit TestServer(const std::function<void(ServerConfig&)>& adjust = {});
  ~TestServer();

  ApiServer& api() { return *api_; }
  fakes::FakeServer& fake() { return fake_; }
  fakes::FakeIdentityProvider& identity() { return identity_; }
  unsigned short port() const { return api_->port(); }

  Reply request(std::string method, std::string target, net::Headers headers = {},
                std::string body = {});
  Reply get(std::string target, net::Headers headers = {}) {
    return request("GET", std::move(target), std::move(headers));
  }
  // A request carrying a valid token of a signed-in user.
  Reply signed_in(std::string method, std::string target, std::string body = {},
                  net::Headers headers = {});
  // Raw bytes in, raw bytes out: for requests a well-behaved client cannot send.
  std::string raw(const std::string& bytes,
                  std::chrono::milliseconds wait = std::chrono::seconds(5));

 private:
  fakes::FakeServer fake_;
  fakes::FakeIdentityProvider identity_;
  // Its own log folder: test processes run side by side.
  glimmet::testing::TempFolder log_dir_{"glimmet-server-test-logs"};
  std::unique_ptr<ApiServer> api_;
};

// Collects what the service logs while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::string text() const;
  // The log once it holds `needle` (log lines may follow the answer by a moment).
  std::string wait_for(std::string_view needle) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace glimmet::server::testing
