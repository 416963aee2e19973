#pragma once
// The address of the client behind a request. It is the connection's peer,
// unless that peer is a proxy this service trusts: then X-Forwarded-For is
// read from the right, past every trusted proxy, to the first address no
// trusted proxy wrote. The left-most entries are whatever the client sent,
// so they never count on their own.

#include <string>
#include <string_view>
#include <vector>

#include "server/frame/exchange.hpp"

namespace glimmet::server {

struct TrustedProxies {
  std::vector<std::string> addresses;
  bool any_peer = false;  // every direct peer is a proxy (one trusted hop in front)

  bool trusts(std::string_view address) const;
};

std::string client_address(const ApiRequest& request, const TrustedProxies& proxies);

}  // namespace glimmet::server
