/*
 * Splits absolute http and https URLs into scheme, host, port and request target, rebuilds the
 * Host header value from those parts, and percent-encodes or decodes text. parse_url fills in a
 * missing port and gives the target a leading slash, so host_header can compare ports as plain
 * text. Malformed input comes back as nullopt.
 */
#include "core/net/url.hpp"

#include <algorithm>
#include <cctype>

#include "core/text.hpp"

namespace glimmet::net {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// An IPv6 host is stored without brackets, so a colon in it means they must be put back: "::1"
// with port "8080" gives "[::1]:8080". A scheme's default port is left out.
std::string Url::host_header() const {
  const bool default_port =
      (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return default_port ? h : h + ":" + port;
}

std::optional<Url> parse_url(std::string_view text) {
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  Url url;
  url.scheme = core::ascii_lower(text.substr(0, scheme_end));
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;

  std::string_view rest = text.substr(scheme_end + 3);
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const auto authority_end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view target =
      authority_end == std::string_view::npos ? "" : rest.substr(authority_end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view port;
  if (authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    // Only a colon and port may follow the bracket: "[::1]x" is refused.
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else {
    // Without a colon, substr up to npos takes the whole authority and the port stays empty.
    const auto colon = authority.rfind(':');
    url.host = core::ascii_lower(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (url.host.empty()) return std::nullopt;
  if (!port.empty()) {
    // The digit and length checks run before std::stoi, which would throw on text or on a number
    // too large for int. "65535" passes, "65536" does not.
    if (!all_digits(port) || port.size() > 5 || std::stoi(std::string(port)) > 65535)
      return std::nullopt;
    url.port = std::string(port);
  } else {
    url.port = url.secure() ? "443" : "80";
  }
  if (target.empty()) {
    url.target = "/";
  } else if (target.front() == '?') {
    // A query directly after the host still needs a path: "?x=1" becomes "/?x=1".
    url.target = "/" + std::string(target);
  } else {
    url.target = std::string(target);
  }
  for (unsigned char c : url.target) {
    if (c <= 0x20 || c == 0x7f) return std::nullopt;  // would break the request line
  }
  return url;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. Each escape takes
// the high four bits, then the low four: a slash, 0x2F, gives "%2F".
std::string url_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A plus sign becomes a space only with `form_plus`. One bad escape fails the whole text.
std::optional<std::string> url_decode(std::string_view text, bool form_plus) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must exist: "%4" fails here, while "%41" gives 4 * 16 + 1 = 65, "A".
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      // Skips the two digits, and decoded output is not scanned again: "%2541" yields "%41".
      i += 2;
    } else if (c == '+' && form_plus) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace glimmet::net
