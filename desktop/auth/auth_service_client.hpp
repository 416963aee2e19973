#pragma once
// The two calls to the desktop authentication service, which holds the OAuth
// client secret: registering an attempt and exchanging Google's code for an
// identity token (and, for a calendar link, the calendar access token).
// Failures come back as failure texts (JSON records).

#include <string>

#include "auth/attempt_secrets.hpp"
#include "auth/consent_purpose.hpp"
#include "auth/sign_in_settings.hpp"
#include "core/net/http_client.hpp"
#include "core/result.hpp"

namespace glimmet::host::auth {

// What Google granted for the code: the identity token (1 to 16,384
// characters) and, for a calendar link, the access token (1 to 4,096).
struct GrantedTokens {
  std::string id_token;
  std::string access_token;
};

// The attempt id: 32 to 128 characters of A-Z, a-z, 0-9, "-" and "_". A
// calendar attempt says so ("purpose": "calendar"); a sign-in sends the
// record with its three fields only.
net::awaitable<core::Result<std::string, std::string>> register_attempt(
    net::HttpClient& client, const SignInSettings& settings, const AttemptSecrets& secrets,
    const std::string& redirect_uri, ConsentPurpose purpose = ConsentPurpose::sign_in);

net::awaitable<core::Result<GrantedTokens, std::string>> exchange_code(
    net::HttpClient& client, const SignInSettings& settings, const std::string& attempt_id,
    const std::string& authorization_code, const std::string& pkce_verifier,
    ConsentPurpose purpose = ConsentPurpose::sign_in);

// Whether `id` has the form the service promises.
bool is_valid_attempt_id(const std::string& id);

}  // namespace glimmet::host::auth
