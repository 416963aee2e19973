/*
 * Checks a token against a provider's keys and remembers those that passed, so a repeated one can
 * skip the signature check. verify looks in remembered_ first, then asks jwks_ for the keys, runs
 * verify_rs256 and stores the result. mutex_ guards remembered_ and is not held while the
 * coroutine waits for keys.
 */
#include "core/net/token_verifier.hpp"

#include <nlohmann/json.hpp>

namespace glimmet::net {
using core::Failure;
using core::JwtError;

// jwks_ reads settings_ because the parameter has been moved from, so settings_ has to be declared
// before jwks_.
TokenVerifier::TokenVerifier(HttpClient& client, TokenVerifierSettings settings)
    : settings_(std::move(settings)),
      jwks_(client, settings_.jwks_url,
            JwksCacheOptions{.min_refetch_interval = settings_.jwks_refetch_interval}) {
  expectations_.issuers = settings_.issuers;
  expectations_.audience = settings_.audience;
  expectations_.leeway = settings_.leeway;
}

awaitable<core::Result<Claims, JwtError>> TokenVerifier::verify(std::string token) {
  const auto now = std::chrono::system_clock::now();
  std::optional<Remembered> known;
  {
    std::lock_guard lock(mutex_);
    if (auto it = remembered_.find(token); it != remembered_.end()) {
      if (it->second.valid_until > now) {
        known = it->second;
      } else {
        remembered_.erase(it);
      }
    }
  }
  if (known) {
    auto keys = co_await jwks_.keys_for(known->kid);
    // Keys are compared by pointer. A successful refetch yields a new set, so a remembered token
    // is then verified again, and one whose key was withdrawn stops passing.
    if (keys == known->keys) co_return known->claims;
  }

  const auto kid = core::jwt_kid(token);
  if (!kid) {
    // jwt_kid gives nullopt both for a malformed token and for a missing kid; decoding again tells
    // them apart.
    auto decoded = core::decode_jwt(token);
    if (!decoded) co_return Failure{decoded.error()};
    const auto& header = decoded->header;
    const bool rs256 = header.contains("alg") && header.at("alg") == "RS256";
    co_return Failure{rs256 ? JwtError::missing_kid : JwtError::unsupported_algorithm};
  }
  auto keys = co_await jwks_.keys_for(*kid);
  if (!keys) co_return Failure{JwtError::unknown_kid};
  auto verdict = core::verify_rs256(token, *keys, expectations_, now);
  if (!verdict) co_return Failure{verdict.error()};

  auto claims = std::make_shared<const nlohmann::json>(std::move(verdict.value()));
  const auto exp = std::chrono::system_clock::time_point(
      std::chrono::seconds(claims->value("exp", std::int64_t{0})));
  // The end time follows the expiry rule in verify_rs256: exp 1000 with a leeway of 60 s is
  // remembered until 1060.
  remember(std::move(token), {claims, std::move(keys), *kid, exp + settings_.leeway});
  co_return claims;
}

void TokenVerifier::remember(std::string token, Remembered entry) {
  std::lock_guard lock(mutex_);
  // Room is made before the insert, so with a limit of at least 1 the map does not outgrow it.
  if (remembered_.size() >= settings_.remembered_tokens) {
    const auto now = std::chrono::system_clock::now();
    std::erase_if(remembered_, [now](const auto& item) { return item.second.valid_until <= now; });
    // Still full of live tokens: start over rather than grow without bound.
    if (remembered_.size() >= settings_.remembered_tokens) remembered_.clear();
  }
  remembered_.insert_or_assign(std::move(token), std::move(entry));
}

}  // namespace glimmet::net
