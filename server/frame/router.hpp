#pragma once
// Endpoints matched by method and exact path.

#include <string>
#include <string_view>
#include <unordered_map>

#include "server/frame/exchange.hpp"

namespace glimmet::server {

class Router {
 public:
  void add(std::string_view method, std::string_view path, Handler handler) {
    routes_[key(method, path)] = std::move(handler);
  }
  const Handler* find(std::string_view method, std::string_view path) const {
    const auto it = routes_.find(key(method, path));
    return it == routes_.end() ? nullptr : &it->second;
  }

 private:
  static std::string key(std::string_view method, std::string_view path) {
    std::string k;
    k.reserve(method.size() + 1 + path.size());
    k.append(method).append(" ").append(path);
    return k;
  }
  std::unordered_map<std::string, Handler> routes_;
};

}  // namespace glimmet::server
