#pragma once
// Endpoints matched by method and exact path.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/common/rate_limit.hpp"
#include "server/frame/exchange.hpp"

namespace glimmet::server {

// How a route takes its body.
struct AccountLimit {
  std::string what;  // "chat requests"
  std::shared_ptr<RateLimit> rate;
};

struct RouteOptions {
  // A top-level string member that may be most of the body (an uploaded
  // file's base64): it is left in the body's text for the handler
  // (ApiRequest::large_field) and the rest is parsed without it.
  std::string large_string_field;
  // Requests per signed-in account and minute; checked after the identity
  // check, before the body is parsed.
  std::optional<AccountLimit> account_limit;
  // Answers as server-sent events when asked (ApiRequest::events), so it
  // may also be one channel of several carried on one stream.
  bool streams = false;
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

  // Holds every route whose path `applies` to `limit` (per account).
  template <class Applies>
  void limit(Applies applies, const AccountLimit& limit) {
    for (auto& [name, route] : routes_)
      if (applies(std::string_view(name).substr(name.find(' ') + 1)))
        route.options.account_limit = limit;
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
