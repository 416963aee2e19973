#pragma once
#include "core/net/asio.hpp"
#include "server/frame/body_budget.hpp"
#include "server/frame/config.hpp"
#include "server/frame/pipeline.hpp"

namespace glimmet::server {

// Serves one keep-alive connection until the peer closes it, a deadline
// passes, or a request makes it unusable (a refused or oversized body).
net::awaitable<void> serve_connection(net::tcp::socket socket, const Pipeline& pipeline,
                                      const ServerConfig& config, BodyBudget& budget);

// Answers 503 at once and closes: the service holds its most connections.
net::awaitable<void> refuse_connection(net::tcp::socket socket, const ServerConfig& config);

}  // namespace glimmet::server
