#pragma once
// Verifies identity tokens (RS256 JWTs) of one issuer and audience against the
// issuer's published key set. Verified tokens are remembered until they expire,
// so a client that sends the same token with every request pays for the RSA
// check once; a remembered token is re-checked when the key set changes.

#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/jwt.hpp"
#include "core/net/jwks_cache.hpp"

namespace glimmet::net {

struct TokenVerifierSettings {
  std::string jwks_url;
  std::vector<std::string> issuers;
  std::string audience;
  std::chrono::seconds leeway{60};
  std::size_t remembered_tokens = 8192;
  // Least time between key-set fetches caused by a kid we do not hold.
  std::chrono::seconds jwks_refetch_interval{30};
};

using Claims = std::shared_ptr<const nlohmann::json>;

class TokenVerifier {
 public:
  TokenVerifier(HttpClient& client, TokenVerifierSettings settings);

  awaitable<core::Result<Claims, core::JwtError>> verify(std::string token);

  const TokenVerifierSettings& settings() const { return settings_; }

 private:
  struct Remembered {
    Claims claims;
    std::shared_ptr<const core::JwkSet> keys;  // the set it was verified with
    std::string kid;
    std::chrono::system_clock::time_point valid_until;
  };

  void remember(std::string token, Remembered entry);

  TokenVerifierSettings settings_;
  core::JwtExpectations expectations_;
  JwksCache jwks_;

  std::mutex mutex_;
  std::unordered_map<std::string, Remembered> remembered_;
};

}  // namespace glimmet::net
