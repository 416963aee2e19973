#include "server/frame/api_server.hpp"

#include <spdlog/spdlog.h>

#include <boost/asio/strand.hpp>

#include "server/frame/connection.hpp"

namespace glimmet::server {
using namespace glimmet::net;

namespace {

// The service's event loop runs for good: idle provider connections are
// closed on time by a timer of their own.
HttpClientOptions outgoing(const ServerConfig& config) {
  HttpClientOptions options;
  options.extra_ca_file = config.extra_ca_file;
  options.reap_idle = true;
  return options;
}

}  // namespace

ApiServer::ApiServer(ServerConfig config)
    : config_(std::move(config)),
      io_(config_.threads),
      acceptor_(io_),
      port_(listen()),
      http_(outgoing(config_)),
      verifier_(http_, config_.identity),
      gemini_log_(config_.log_dir / "gemini.log"),
      context_{config_, status_, http_, gemini_log_},
      pipeline_(config_, router_, verifier_),
      body_budget_(config_.body_budget, config_.body_budget_wait) {
  std::error_code fs_error;
  std::filesystem::create_directories(config_.log_dir, fs_error);
  if (fs_error) spdlog::error("Cannot create {}: {}", config_.log_dir.string(), fs_error.message());
  status_.update_from_env();
}

unsigned short ApiServer::listen() {
  const tcp::endpoint endpoint{asio::ip::make_address(config_.host), config_.port};
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  const auto port = acceptor_.local_endpoint().port();
  config_.port = port;  // the origin rules know the service's own origin by it
  // A key-set address given as a bare path is this service's own (the
  // embedded account service publishes its keys there).
  auto& jwks_url = config_.identity.jwks_url;
  if (jwks_url.starts_with('/')) jwks_url = own_origin(config_.host, port) + jwks_url;
  return port;
}

ApiServer::~ApiServer() {
  stop();
  // The workers use the other members, so they must end before those are destroyed; after run()
  // the list is already empty.
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
}

awaitable<void> ApiServer::accept_loop() {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    co_await acceptor_.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::operation_aborted) co_return;
    if (ec) {
      // Out of descriptors and the like: pause instead of spinning.
      spdlog::warn("Accept failed: {}", ec.message());
      asio::steady_timer pause(io_, std::chrono::milliseconds(50));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    socket.set_option(tcp::no_delay(true), ec);
    if (connections_.load() >= config_.max_connections) {
      asio::co_spawn(io_, refuse_connection(std::move(socket), config_), asio::detached);
      continue;
    }
    ++connections_;
    // One strand per connection: what a request runs beside its answer (a
    // watch on the caller, a provider stream) never runs at the same time.
    asio::co_spawn(asio::make_strand(io_),
                   serve_connection(std::move(socket), pipeline_, config_, body_budget_),
                   [this](std::exception_ptr error) {
                     --connections_;
                     if (!error) return;
                     try {
                       std::rethrow_exception(error);
                     } catch (const std::exception& e) {
                       spdlog::error("Connection ended by an error: {}", e.what());
                     }
                   });
  }
}

void ApiServer::start() {
  // Queued before the threads exist, since io_.run() returns at once when it has no work.
  asio::co_spawn(io_, accept_loop(), asio::detached);
  for (int i = 0; i < config_.threads; ++i) threads_.emplace_back([this] { io_.run(); });
}

void ApiServer::run() {
  start();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
}

// Makes io_.run() return in every worker without waiting for open connections to finish.
void ApiServer::stop() { io_.stop(); }

}  // namespace glimmet::server
