#pragma once
// Endpoints matched by method and exact path.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/frame/exchange.hpp"

namespace glimmet::server {

// How a route takes its body.
struct RouteOptions {
  // A top-level string member that may be most of the body (an uploaded
  // file's base64): it is left in the body's text for the handler
  // (ApiRequest::large_field) and the rest is parsed without it.
  std::string large_string_field;
};

struct Route {
  Handler handler;
  RouteOptions options;
};

class Router {
 public:
  void add(std::string_view method, std::string_view path, Handler handler,
           RouteOptions options = {}) {
    routes_[key(method, path)] = Route{std::move(handler), std::move(options)};
  }
  const Route* find(std::string_view method, std::string_view path) const {
    const auto it = routes_.find(key(method, path));
    return it == routes_.end() ? nullptr : &it->second;
  }

  // A service of its own under a path prefix outside /api (the embedded
  // account and document service under "/cloud/"): it gets every method on
  // every path below the prefix, checks its own credentials, and passes the
  // origin rules like everything else.
  void mount(std::string prefix, Handler handler) {
    mounts_.emplace_back(std::move(prefix), std::move(handler));
  }
  const Handler* find_mount(std::string_view path) const {
    for (const auto& [prefix, handler] : mounts_)
      if (path.starts_with(prefix)) return &handler;
    return nullptr;
  }

 private:
  static std::string key(std::string_view method, std::string_view path) {
    std::string k;
    k.reserve(method.size() + 1 + path.size());
    k.append(method).append(" ").append(path);
    return k;
  }
  std::unordered_map<std::string, Route> routes_;
  std::vector<std::pair<std::string, Handler>> mounts_;
};

}  // namespace glimmet::server
