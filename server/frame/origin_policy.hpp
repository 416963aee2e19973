#pragma once
// Which browser origins may call the service, and the CORS headers they get.

#include <string>
#include <string_view>
#include <vector>

namespace glimmet::server {

class OriginPolicy {
 public:
  explicit OriginPolicy(std::vector<std::string> allowed) : allowed_(std::move(allowed)) {}

  // Exact members of the list, any "http://localhost:<port>" (development
  // servers), and the service's own origin: a page it served names that origin
  // on its module scripts and stylesheets, whatever address it was opened at.
  bool allows(std::string_view origin, std::string_view host) const;
  static bool is_same_origin(std::string_view origin, std::string_view host);
  static bool is_development_origin(std::string_view origin);

 private:
  std::vector<std::string> allowed_;
};

inline constexpr std::string_view kAllowMethods = "GET, POST, PUT, DELETE, OPTIONS";
inline constexpr std::string_view kAllowHeaders = "Content-Type, Authorization, X-Requested-With";

}  // namespace glimmet::server
