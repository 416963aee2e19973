/*
 * Decides whether a browser origin may call the service, by whole-string matches against two
 * lists, then by shape for loopback and development addresses.
 */
#include "server/frame/origin_policy.hpp"

#include <algorithm>

namespace glimmet::server {

bool OriginPolicy::is_development_origin(std::string_view origin) {
  constexpr std::string_view kPrefix = "http://localhost:";
  if (!origin.starts_with(kPrefix)) return false;
  const auto port = origin.substr(kPrefix.size());
  return !port.empty() && port.size() <= 5 &&
         std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool OriginPolicy::is_own_origin(std::string_view origin) const {
  if (std::find(own_.begin(), own_.end(), origin) != own_.end()) return true;
  const auto port = ":" + std::to_string(port_);
  // The lengths must add up exactly first, so nothing can sit between host and port and substr()
  // stays in range.
  for (std::string_view scheme : {"http://", "https://"})
    for (std::string_view host : {"localhost", "127.0.0.1", "[::1]"})
      if (origin.size() == scheme.size() + host.size() + port.size() &&
          origin.starts_with(scheme) && origin.substr(scheme.size(), host.size()) == host &&
          origin.ends_with(port))
        return true;
  return false;
}

bool OriginPolicy::allows(std::string_view origin) const {
  return std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end() ||
         is_own_origin(origin) || (!production_ && is_development_origin(origin));
}

}  // namespace glimmet::server
