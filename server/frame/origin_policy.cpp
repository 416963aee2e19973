/*
 * Decides by string comparison whether a browser origin may call the service: the configured list,
 * a numeric localhost port, or the given host.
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

bool OriginPolicy::is_same_origin(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (origin.size() == scheme.size() + host.size() && origin.starts_with(scheme) &&
        origin.ends_with(host))
      return true;
  }
  return false;
}

bool OriginPolicy::allows(std::string_view origin, std::string_view host) const {
  return std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end() ||
         is_development_origin(origin) || is_same_origin(origin, host);
}

}  // namespace glimmet::server
