/*
 * Wraps a route's handler so that the allow-origin header is added to whatever it returns, errors
 * included, and registers a preflight answer for the same path or prefix under OPTIONS.
 */
#include "tests/fakes/cors.hpp"

namespace glimmet::fakes {
namespace {

FakeResponse preflight(const FakeRequest& request) {
  FakeResponse answer{204, {}, {}};
  answer.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  const auto asked = request.header("Access-Control-Request-Headers");
  // The headers asked for are echoed back, so any request header passes without a list to maintain
  // here.
  if (!asked.empty())
    answer.headers.emplace_back("Access-Control-Allow-Headers", std::string(asked));
  answer.headers.emplace_back("Access-Control-Max-Age", "86400");
  return with_cors(std::move(answer));
}

FakeServer::Handler readable(FakeServer::Handler handler) {
  return [handler = std::move(handler)](const FakeRequest& request) {
    return with_cors(handler(request));
  };
}

}  // namespace

FakeResponse with_cors(FakeResponse response) {
  response.headers.emplace_back("Access-Control-Allow-Origin", "*");
  return response;
}

void serve_with_cors(FakeServer& server, const std::string& method, const std::string& path,
                     FakeServer::Handler handler) {
  server.route(method, path, readable(std::move(handler)));
  // Serving a second method on the same path sets this route again, which is harmless because the
  // handler is the same.
  server.route("OPTIONS", path, preflight);
}

void serve_prefix_with_cors(FakeServer& server, const std::string& method,
                            const std::string& prefix, FakeServer::Handler handler) {
  server.route_prefix(method, prefix, readable(std::move(handler)));
  server.route_prefix("OPTIONS", prefix, preflight);
}

}  // namespace glimmet::fakes
