#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::net {

// An absolute http(s) address split into the parts a client connects with.
struct Url {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // without IPv6 brackets
  std::string port;    // explicit or the scheme's default
  std::string target;  // path and query, at least "/"

  bool secure() const { return scheme == "https"; }
  // "host" or "host:port" as the Host header wants it.
  std::string host_header() const;
};

// Parses "scheme://host[:port][/path][?query]" for http and https only. User
// information and fragments are rejected / dropped respectively.
std::optional<Url> parse_url(std::string_view text);

// Percent-encodes a query component (RFC 3986 unreserved characters pass).
std::string url_encode(std::string_view text);

// Decodes %XX escapes; '+' becomes a blank only when form_plus is set.
std::optional<std::string> url_decode(std::string_view text, bool form_plus);

}  // namespace glimmet::net
