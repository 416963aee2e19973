#pragma once
// Settings fixed when the service starts. Keys of outside services are not
// here: endpoints read them from the environment on every request, so a
// changed key takes effect without a restart.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/token_verifier.hpp"

namespace glimmet::server {

struct ServerConfig {
  std::string host = "0.0.0.0";
  unsigned short port = 3000;
  int threads = 0;  // 0: one per core
  bool production = false;
  std::filesystem::path static_dir = "dist";
  std::filesystem::path log_dir = "logs";
  std::vector<std::string> allowed_origins;
  // Where this service is reached by name ("https://den.example.com"): its
  // own pages there may call it. On this machine it is always its own.
  std::vector<std::string> own_origins;
  net::TokenVerifierSettings identity;
  std::string extra_ca_file;

  std::size_t body_limit = 50u * 1024 * 1024;
  // What strangers can make the service hold: connections at once, and the
  // bytes of request bodies in flight across all of them (a body that finds
  // no room waits up to body_budget_wait, then gets 503).
  std::size_t max_connections = 10'000;
  std::size_t body_budget = 512u * 1024 * 1024;
  std::chrono::milliseconds body_budget_wait{10'000};
  std::size_t header_limit = 16 * 1024;
  std::chrono::seconds head_timeout{60};  // an idle keep-alive connection or a slow request head
  std::chrono::seconds body_idle_timeout{30};  // a body that stops arriving
  std::chrono::seconds write_timeout{60};      // a client that stops reading its answer

  // Reads the environment (after the .env file has been loaded).
  static ServerConfig from_env();
};

std::vector<std::string> default_allowed_origins();

// "http://<host>:<port>" for reaching this service from itself; a wildcard
// host becomes the loopback address.
std::string own_origin(std::string_view host, unsigned short port);

}  // namespace glimmet::server
