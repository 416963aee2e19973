/*
 * Turns compact tokens into checked claims, and claims into signed tokens. decode_jwt splits and
 * decodes without looking at the signature, and both jwt_kid and verify_rs256 build on it.
 * verify_rs256 then runs header_error, looks up the key, checks the signature over the bytes as
 * received and lets claims_error judge the contents last. The first error met is the one returned,
 * and no state is kept between calls.
 */
#include "core/jwt.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <stdexcept>

#include "core/base64.hpp"

namespace glimmet::core {
namespace {

using nlohmann::json;

// Parsing runs with exceptions turned off, so broken JSON comes back as a discarded value. It ends
// in nullopt, as do bad base64url, an empty part and JSON that is not an object.
std::optional<json> decode_object(std::string_view part) {
  // Compact JWS never pads, and a padded part would give one token two
  // spellings.
  if (part.find('=') != std::string_view::npos) return std::nullopt;
  const auto text = base64url_decode(part);
  if (!text) return std::nullopt;
  auto object = json::parse(text->begin(), text->end(), nullptr, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  return object;
}

// The pointer refers into object and lasts only while object lives unchanged. A missing member and
// one of another type both give nullptr.
const std::string* string_member(const json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Numeric dates may be integers or fractional seconds.
std::optional<double> numeric_date(const json& claims, const char* name) {
  const auto it = claims.find(name);
  if (it == claims.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

bool audience_matches(const json& claims, const std::string& audience) {
  if (audience.empty()) return false;  // an unset expectation must not accept anything
  const auto aud = claims.find("aud");
  if (aud == claims.end()) return false;
  if (aud->is_string()) return aud->get_ref<const std::string&>() == audience;
  if (!aud->is_array()) return false;
  return std::any_of(aud->begin(), aud->end(), [&](const json& entry) {
    return entry.is_string() && entry.get_ref<const std::string&>() == audience;
  });
}

// CRYPTO_memcmp takes a time that does not depend on where the bytes differ. It reads a.size()
// bytes from both sides, so the sizes have to be compared first.
bool same_secret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The match is exact, so "none" or "HS256" in a header cannot pick another algorithm. verify_rs256
// relies on the kid check here: it dereferences string_member's result for kid without testing it.
std::optional<JwtError> header_error(const json& header) {
  const auto* alg = string_member(header, "alg");
  if (alg == nullptr || *alg != "RS256") return JwtError::unsupported_algorithm;
  if (header.contains("typ")) {
    const auto* typ = string_member(header, "typ");
    if (typ == nullptr || *typ != "JWT") return JwtError::unsupported_algorithm;
  }
  // We understand no header extensions, and "crit" demands that we do.
  if (header.contains("crit")) return JwtError::unsupported_algorithm;
  if (string_member(header, "kid") == nullptr) return JwtError::missing_kid;
  return std::nullopt;
}

std::optional<JwtError> claims_error(const json& claims, const JwtExpectations& expect,
                                     std::chrono::system_clock::time_point now) {
  const double now_s = std::chrono::duration<double>(now.time_since_epoch()).count();
  const double leeway = static_cast<double>(expect.leeway.count());

  // A token without an expiry would be valid forever.
  const auto exp = numeric_date(claims, "exp");
  // With exp 1000 and a leeway of 60, a token passes up to and including second 1060. An exp that
  // is not a number counts as missing.
  if (!exp || now_s > *exp + leeway) return JwtError::expired;
  for (const char* name : {"iat", "nbf"}) {
    // Absence is tested separately because numeric_date also returns nullopt for a wrong type: no
    // nbf is fine, nbf as a string is refused. An nbf of 1000 with a leeway of 60 passes from
    // second 940.
    if (!claims.contains(name)) continue;
    const auto when = numeric_date(claims, name);
    if (!when || *when > now_s + leeway) return JwtError::not_yet_valid;
  }

  const auto* iss = string_member(claims, "iss");
  // An empty issuers list matches nothing, so every token is then refused.
  if (iss == nullptr ||
      std::find(expect.issuers.begin(), expect.issuers.end(), *iss) == expect.issuers.end()) {
    return JwtError::wrong_issuer;
  }
  if (!audience_matches(claims, expect.audience)) return JwtError::wrong_audience;

  const auto* sub = string_member(claims, "sub");
  if (sub == nullptr || sub->empty()) return JwtError::missing_subject;

  if (expect.nonce) {
    const auto* nonce = string_member(claims, "nonce");
    if (nonce == nullptr || !same_secret(*nonce, *expect.nonce)) return JwtError::nonce_mismatch;
  }
  return std::nullopt;
}

}  // namespace

std::string_view to_string(JwtError error) {
  // Without a default label a compiler can warn when a new enumerator has no word here; the return
  // after the switch covers values outside the enum.
  switch (error) {
    case JwtError::malformed:
      return "malformed";
    case JwtError::unsupported_algorithm:
      return "unsupported-algorithm";
    case JwtError::missing_kid:
      return "missing-kid";
    case JwtError::unknown_kid:
      return "unknown-kid";
    case JwtError::bad_signature:
      return "bad-signature";
    case JwtError::wrong_issuer:
      return "wrong-issuer";
    case JwtError::wrong_audience:
      return "wrong-audience";
    case JwtError::expired:
      return "expired";
    case JwtError::not_yet_valid:
      return "not-yet-valid";
    case JwtError::missing_subject:
      return "missing-subject";
    case JwtError::nonce_mismatch:
      return "nonce-mismatch";
  }
  return "unknown";
}

Result<DecodedJwt, JwtError> decode_jwt(std::string_view token) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) return Failure{JwtError::malformed};
  const auto second = token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return Failure{JwtError::malformed};
  }
  // For "aa.bb.cc" first is 2 and second is 5: the header is substr(0, 2), the claims substr(3,
  // 2), the signature substr(6) and the signing input "aa.bb".
  const auto signature_part = token.substr(second + 1);
  auto header = decode_object(token.substr(0, first));
  auto claims = decode_object(token.substr(first + 1, second - first - 1));
  auto signature = signature_part.find('=') == std::string_view::npos
                       ? base64url_decode(signature_part)
                       : std::nullopt;
  if (!header || !claims || !signature || signature->empty()) {
    return Failure{JwtError::malformed};
  }
  // The signing input is copied from the token, not rebuilt from the parsed JSON, whose spacing
  // and member order could differ from the bytes that were signed.
  return DecodedJwt{std::move(*header), std::move(*claims), std::string(token.substr(0, second)),
                    std::move(*signature)};
}

std::optional<std::string> jwt_kid(std::string_view token) {
  const auto decoded = decode_jwt(token);
  if (!decoded) return std::nullopt;
  const auto* kid = string_member(decoded->header, "kid");
  if (kid == nullptr) return std::nullopt;
  return *kid;
}

Result<json, JwtError> verify_rs256(std::string_view token, const JwkSet& keys,
                                    const JwtExpectations& expect,
                                    std::chrono::system_clock::time_point now) {
  auto decoded = decode_jwt(token);
  if (!decoded) return Failure{decoded.error()};
  if (const auto error = header_error(decoded->header)) return Failure{*error};

  const Jwk* jwk = keys.find(*string_member(decoded->header, "kid"));
  if (jwk == nullptr) return Failure{JwtError::unknown_kid};
  if (!jwk->key.verify_sha256(decoded->signing_input, decoded->signature)) {
    return Failure{JwtError::bad_signature};
  }

  // Claims come after the signature, so an error such as expired is reported only for a token that
  // a known key signed.
  if (const auto error = claims_error(decoded->claims, expect, now)) return Failure{*error};
  return std::move(decoded->claims);
}

std::string sign_rs256(const json& claims, const RsaPrivateKey& key, std::string_view kid) {
  if (!claims.is_object()) throw std::invalid_argument("JWT claims must be a JSON object");
  const json header = {{"alg", "RS256"}, {"kid", kid}, {"typ", "JWT"}};
  std::string token = base64url_encode(header.dump()) + "." + base64url_encode(claims.dump());
  // The signature covers header and claims without the second dot, the same bytes decode_jwt
  // yields as signing_input, so that dot is appended afterwards.
  const std::string signature = key.sign_sha256(token);
  token += '.';
  token += base64url_encode(signature);
  return token;
}

}  // namespace glimmet::core
