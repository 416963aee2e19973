#pragma once
// Compact JWS tokens signed with RS256: decoding, verification and signing.

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jwk.hpp"
#include "core/result.hpp"

namespace glimmet::core {

struct JwtExpectations {
  std::vector<std::string> issuers;  // the token's iss must be one of these
  std::string audience;              // aud must be this, or an array holding it
  std::chrono::seconds leeway{60};   // tolerated clock skew for exp, iat and nbf
  std::optional<std::string> nonce;  // when set, the nonce claim must equal it
};

enum class JwtError {
  malformed,
  unsupported_algorithm,
  missing_kid,
  unknown_kid,
  bad_signature,
  wrong_issuer,
  wrong_audience,
  expired,
  not_yet_valid,
  missing_subject,
  nonce_mismatch,
};

// Short kebab-case words for logs, e.g. "bad-signature".
std::string_view to_string(JwtError error);

struct DecodedJwt {
  nlohmann::json header;      // always an object
  nlohmann::json claims;      // always an object
  std::string signing_input;  // "<header>.<payload>" exactly as received
  std::string signature;      // raw bytes
};

// Splits and decodes a token without checking its signature: exactly three
// non-empty unpadded base64url parts, the first two JSON objects.
Result<DecodedJwt, JwtError> decode_jwt(std::string_view token);

// The header's kid, unverified, for picking the key to verify with.
std::optional<std::string> jwt_kid(std::string_view token);

// Checks, in this order: structure, alg RS256 (and typ JWT if given), kid,
// key, signature, exp (required), iat and nbf (optional), iss, aud, sub and
// nonce, reporting the first failure. Returns the claims.
Result<nlohmann::json, JwtError> verify_rs256(std::string_view token, const JwkSet& keys,
                                              const JwtExpectations& expect,
                                              std::chrono::system_clock::time_point now);

// Signs an object of claims with header {"alg":"RS256","kid":kid,"typ":"JWT"}.
std::string sign_rs256(const nlohmann::json& claims, const RsaPrivateKey& key,
                       std::string_view kid);

}  // namespace glimmet::core
