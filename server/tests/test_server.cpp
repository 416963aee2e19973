/*
 * Runs the service under test inside the test process and records its log. The TestServer
 * constructor points the service at a fake identity provider, so the tokens signed_in() mints are
 * checked against that provider's keys. LogCapture swaps spdlog's default logger for one that
 * writes to memory, and puts the old one back when it goes.
 */
#include "server/tests/test_server.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <thread>

namespace glimmet::server::testing {
using namespace glimmet::net;

// The identity provider needs fake_ first, and the config reads its URLs. `adjust` runs last, so a
// test can override any default, but before ApiServer takes the config.
TestServer::TestServer(const std::function<void(ServerConfig&)>& adjust) : identity_(fake_) {
  ServerConfig config;
  config.host = "127.0.0.1";
  // Port 0 lets the system pick a free port; port() tells which.
  config.port = 0;
  config.threads = 2;
  config.log_dir = log_dir_.path();
  config.allowed_origins = default_allowed_origins();
  config.identity.jwks_url = identity_.jwks_url();
  config.identity.issuers = {identity_.issuer()};
  config.identity.audience = identity_.audience();
  if (adjust) adjust(config);
  api_ = std::make_unique<ApiServer>(config);
  add_all_endpoints(*api_);
  api_->start();
}

TestServer::~TestServer() { api_->stop(); }

Reply TestServer::request(std::string method, std::string target, Headers headers,
                          std::string body) {
  return glimmet::testing::http_request(
      port(), {std::move(method), std::move(target), std::move(headers), std::move(body)});
}

Reply TestServer::signed_in(std::string method, std::string target, std::string body,
                            Headers headers) {
  headers.emplace_back("Authorization", "Bearer " + identity_.mint_for("user-1"));
  if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
  return request(std::move(method), std::move(target), std::move(headers), std::move(body));
}

std::string TestServer::raw(const std::string& bytes, std::chrono::milliseconds wait) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()));
  stream.expires_after(wait);
  boost::system::error_code ec;
  asio::write(stream.socket(), asio::buffer(bytes), ec);
  std::string received;
  char chunk[4096];
  // The loop ends at the first read error, and the service closing the connection counts as one.
  // Bytes are appended before that check.
  for (;;) {
    stream.expires_after(wait);
    const auto n = stream.read_some(asio::buffer(chunk), ec);
    received.append(chunk, n);
    if (ec) break;
  }
  return received;
}

namespace {

class MemorySink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Takes the mutex that base_sink already holds around sink_it_(), which therefore must not lock
  // it again.
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    text_.append(msg.payload.data(), msg.payload.size()).append("\n");
  }
  void flush_() override {}

 private:
  std::string text_;
};

}  // namespace

struct LogCapture::Impl {
  std::shared_ptr<MemorySink> sink = std::make_shared<MemorySink>();
  // Read before the constructor body replaces the default logger. Nested captures must end in
  // reverse order.
  std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
};

LogCapture::LogCapture() : impl_(std::make_unique<Impl>()) {
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", impl_->sink));
}

LogCapture::~LogCapture() { spdlog::set_default_logger(impl_->previous); }

std::string LogCapture::text() const { return impl_->sink->text(); }

// Returns the log even when three seconds pass without `needle`, so callers still have to check
// for it.
std::string LogCapture::wait_for(std::string_view needle) const {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  auto seen = text();
  while (seen.find(needle) == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    seen = text();
  }
  return seen;
}

}  // namespace glimmet::server::testing
