#pragma once
// The address of Google's consent page for one attempt.

#include <optional>
#include <string>
#include <string_view>

#include "auth/attempt_secrets.hpp"
#include "auth/consent_purpose.hpp"

namespace glimmet::host::auth {

// application/x-www-form-urlencoded: alphanumerics and "*-._" stay, a blank
// becomes "+", every other byte %XX.
std::string form_encode(std::string_view text);

// The endpoint with client_id, redirect_uri, response_type, scope, state,
// nonce, code_challenge, code_challenge_method and prompt appended in that
// order, the scope the purpose needs; nullopt when the endpoint is not an
// http(s) address.
std::optional<std::string> consent_url(const std::string& authorization_endpoint,
                                       const std::string& client_id,
                                       const std::string& redirect_uri,
                                       const AttemptSecrets& secrets,
                                       ConsentPurpose purpose = ConsentPurpose::sign_in);

}  // namespace glimmet::host::auth
