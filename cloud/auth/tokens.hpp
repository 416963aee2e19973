#pragma once
// The service's own tokens: RS256 identity tokens (an hour), opaque refresh
// tokens (only their SHA-256 is stored) and custom tokens for callables.

#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

#include "cloud/auth/accounts.hpp"
#include "cloud/auth/key_store.hpp"
#include "cloud/rules/caller.hpp"
#include "core/jwt.hpp"
#include "core/result.hpp"

namespace glimmet::cloud::auth {

struct TokenSettings {
  std::string issuer;
  std::string audience;
  std::chrono::seconds lifetime{3600};
  std::chrono::seconds leeway{60};
  std::vector<std::string> admin_emails;  // lower case
};

class Tokens {
 public:
  Tokens(KeyStore& keys, TokenSettings settings);

  // Claims as the API service and the UI read them: sub/user_id, email,
  // email_verified, name, picture, auth_time and firebase.sign_in_provider.
  std::string identity_token(const Account& account, const std::string& provider,
                             std::int64_t auth_time) const;
  core::Result<nlohmann::json, core::JwtError> verify_identity_token(std::string_view token) const;
  rules::Caller caller_from(const nlohmann::json& claims) const;

  std::string custom_token(const std::string& uid) const;
  // The uid a valid custom token names.
  std::optional<std::string> verify_custom_token(std::string_view token) const;

  static std::string new_refresh_token();
  static std::string hash_refresh_token(std::string_view token);

  const TokenSettings& settings() const { return settings_; }

 private:
  // A verified identity token, remembered until it expires (a client sends
  // the same token with every request: the RSA check runs once), or until
  // the published keys change.
  struct Verified {
    nlohmann::json claims;
    std::shared_ptr<const core::JwkSet> keys;
    std::chrono::system_clock::time_point valid_until;
  };
  static constexpr std::size_t kRememberedTokens = 8192;

  KeyStore& keys_;
  TokenSettings settings_;
  mutable std::mutex verified_mutex_;
  mutable std::unordered_map<std::string, Verified> verified_;
};

std::int64_t unix_now();

}  // namespace glimmet::cloud::auth
