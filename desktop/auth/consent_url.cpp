/*
 * Appends the nine parameters of an authorization request to the configured endpoint, each name
 * and value passed through form_encode, and keeps whatever query the endpoint already has.
 */
#include "auth/consent_url.hpp"

#include <array>
#include <utility>

#include "core/net/url.hpp"

namespace glimmet::host::auth {

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned so that c >> 4 stays within 0 to 15; "/" is 0x2F and becomes
  // "%2F".
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '*' || c == '-' || c == '.' || c == '_';
    if (plain) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> consent_url(const std::string& authorization_endpoint,
                                       const std::string& client_id,
                                       const std::string& redirect_uri,
                                       const AttemptSecrets& secrets, ConsentPurpose purpose) {
  // Parameters added after a "#" would belong to the fragment, which a browser does not send to
  // the server.
  if (!net::parse_url(authorization_endpoint) ||
      authorization_endpoint.find('#') != std::string::npos)
    return std::nullopt;
  const std::array<std::pair<std::string_view, std::string_view>, 9> parameters{{
      {"client_id", client_id},
      {"redirect_uri", redirect_uri},
      {"response_type", "code"},
      {"scope", consent_scope(purpose)},
      {"state", secrets.state},
      {"nonce", secrets.nonce},
      {"code_challenge", secrets.pkce_challenge},
      {"code_challenge_method", "S256"},
      {"prompt", "select_account"},
  }};
  std::string url = authorization_endpoint;
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  // A zero separator means none is needed: "/auth" gets "?", "/auth?a=1" gets "&", and "/auth?"
  // takes the first parameter directly.
  if (url.back() == '?' || url.back() == '&') separator = '\0';
  for (const auto& [name, value] : parameters) {
    if (separator) url += separator;
    url += form_encode(name);
    url += '=';
    url += form_encode(value);
    separator = '&';
  }
  return url;
}

}  // namespace glimmet::host::auth
