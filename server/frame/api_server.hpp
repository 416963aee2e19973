#pragma once
// The API service as one object: configuration, shared state, endpoints and
// the listening socket. main() and the tests build it the same way.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/net/http_client.hpp"
#include "core/net/token_verifier.hpp"
#include "server/frame/body_budget.hpp"
#include "server/frame/config.hpp"
#include "server/frame/gemini_log.hpp"
#include "server/frame/pipeline.hpp"
#include "server/frame/router.hpp"
#include "server/frame/status_registry.hpp"

namespace glimmet::server {

// What endpoints share: the status registry, the outgoing client, the Gemini log.
struct ServiceContext {
  const ServerConfig& config;
  ServiceStatusRegistry& status;
  net::HttpClient& http;
  GeminiLog& gemini_log;
};

class ApiServer {
 public:
  // Binds the listening socket; throws when the address is taken.
  explicit ApiServer(ServerConfig config);
  ~ApiServer();
  ApiServer(const ApiServer&) = delete;
  ApiServer& operator=(const ApiServer&) = delete;

  unsigned short port() const { return port_; }
  Router& router() { return router_; }
  const BodyBudget& body_budget() const { return body_budget_; }
  std::size_t connections() const { return connections_.load(); }
  ServiceContext& context() { return context_; }

  // Serves on config.threads threads until stop(); start() returns at once.
  void start();
  void run();
  void stop();

 private:
  net::awaitable<void> accept_loop();
  // Binds and listens; returns the port (the one the system chose for port 0).
  unsigned short listen();

  ServerConfig config_;
  net::asio::io_context io_;
  net::tcp::acceptor acceptor_;
  unsigned short port_;  // after acceptor_: bound before the verifier is built
  net::HttpClient http_;
  net::TokenVerifier verifier_;
  ServiceStatusRegistry status_;
  GeminiLog gemini_log_;
  ServiceContext context_;
  Router router_;
  Pipeline pipeline_;
  BodyBudget body_budget_;
  std::atomic<std::size_t> connections_{0};
  std::vector<std::thread> threads_;
};

}  // namespace glimmet::server
