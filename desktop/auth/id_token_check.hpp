#pragma once
// Verifies the identity token the desktop authentication service handed back
// against Google's signing keys, fetched anew for every sign-in: RS256
// signature, audience, issuer, expiry and this attempt's nonce.

#include <chrono>
#include <string>

#include "auth/sign_in_settings.hpp"
#include "core/net/http_client.hpp"
#include "core/result.hpp"

namespace glimmet::host::auth {

struct TokenExpectations {
  std::string client_id;  // trimmed; the only accepted audience
  std::string nonce;
};

// Nothing on success, else the failure text.
net::awaitable<core::Result<bool, std::string>> check_id_token(net::HttpClient& client,
                                                               const SignInSettings& settings,
                                                               const std::string& token,
                                                               const TokenExpectations& expect);

// The checks that need no network, given the key set's JSON text (exposed so
// the key choice and claim rules are testable on their own).
core::Result<bool, std::string> check_id_token_with_keys(const std::string& token,
                                                         const std::string& key_set_json,
                                                         const SignInSettings& settings,
                                                         const TokenExpectations& expect,
                                                         std::chrono::system_clock::time_point now);

}  // namespace glimmet::host::auth
