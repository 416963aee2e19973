#pragma once
// Which browser origins may call the service, and the CORS headers they get.

#include <string>
#include <string_view>
#include <vector>

namespace glimmet::server {

class OriginPolicy {
 public:
  // `own`: the addresses this service is reached at by name (configured;
  // never taken from a request's Host, which a rebinding page controls).
  OriginPolicy(std::vector<std::string> allowed, std::vector<std::string> own, unsigned short port,
               bool production)
      : allowed_(std::move(allowed)), own_(std::move(own)), port_(port), production_(production) {}

  // Exact members of the list; the service's own origin, reached on this
  // machine (localhost, 127.0.0.1, [::1] with the service's port) or at one
  // of its configured names; and, outside production, any
  // "http://localhost:<port>" (development servers).
  bool allows(std::string_view origin) const;
  bool is_own_origin(std::string_view origin) const;
  static bool is_development_origin(std::string_view origin);

 private:
  std::vector<std::string> allowed_;
  std::vector<std::string> own_;
  unsigned short port_;
  bool production_;
};

inline constexpr std::string_view kAllowMethods = "GET, POST, PUT, DELETE, OPTIONS";
inline constexpr std::string_view kAllowHeaders = "Content-Type, Authorization, X-Requested-With";

}  // namespace glimmet::server
