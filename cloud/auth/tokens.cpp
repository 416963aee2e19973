/*
 * Issues and checks the credentials of an account: RS256-signed identity and custom tokens, and
 * random refresh tokens with their hashes. The key store supplies both the signing key and the key
 * set for checking. Verified identity tokens are remembered with their claims behind a mutex, so
 * that a repeated one skips the signature check; caller_from turns such claims into the caller
 * that the rules see.
 */
#include "cloud/auth/tokens.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "core/base64.hpp"
#include "core/sha256.hpp"

namespace glimmet::cloud::auth {

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Tokens::Tokens(KeyStore& keys, TokenSettings settings)
    : keys_(keys), settings_(std::move(settings)) {}

std::string Tokens::identity_token(const Account& account, const std::string& provider,
                                   std::int64_t auth_time) const {
  const auto now = unix_now();
  nlohmann::json identities = nlohmann::json::object();
  // The braces make a one-element array, not a bare string.
  if (account.email) identities["email"] = {*account.email};
  if (account.google_sub) identities["google.com"] = {*account.google_sub};
  nlohmann::json claims = {
      {"iss", settings_.issuer},
      {"aud", settings_.audience},
      {"auth_time", auth_time},
      {"user_id", account.uid},
      {"sub", account.uid},
      {"iat", now},
      {"exp", now + settings_.lifetime.count()},
      {"firebase", {{"identities", identities}, {"sign_in_provider", provider}}},
  };
  if (account.email) {
    claims["email"] = *account.email;
    claims["email_verified"] = account.email_verified;
  }
  if (account.display_name) claims["name"] = *account.display_name;
  if (account.photo_url) claims["picture"] = *account.photo_url;
  const auto signer = keys_.signer();
  return core::sign_rs256(claims, signer.key, signer.kid);
}

core::Result<nlohmann::json, core::JwtError> Tokens::verify_identity_token(
    std::string_view token) const {
  const auto now = std::chrono::system_clock::now();
  // Taken once, so that the lookup, the check and the remembered entry all refer to the same key
  // set.
  const auto keys = keys_.key_set();
  const std::string key(token);
  {
    std::lock_guard lock(verified_mutex_);
    if (const auto it = verified_.find(key); it != verified_.end()) {
      // An entry made under another key set is dropped and its token checked anew, so a change of
      // keys takes effect at once.
      if (it->second.keys == keys && now < it->second.valid_until) return it->second.claims;
      verified_.erase(it);
    }
  }
  core::JwtExpectations expect;
  expect.issuers = {settings_.issuer};
  expect.audience = settings_.audience;
  expect.leeway = settings_.leeway;
  auto claims = core::verify_rs256(token, *keys, expect, now);
  if (!claims) return claims;
  const auto exp = claims->value("exp", std::int64_t{0});
  // Applies the same leeway as the check: with exp 1000 and a leeway of 60 seconds, the entry
  // serves until 1060.
  const auto valid_until =
      std::chrono::system_clock::time_point(std::chrono::seconds(exp)) + settings_.leeway;
  std::lock_guard lock(verified_mutex_);
  if (verified_.size() >= kRememberedTokens) {
    // Expired entries go first; if that frees no room, everything goes, which costs only repeated
    // checks.
    std::erase_if(verified_, [now](const auto& item) { return item.second.valid_until <= now; });
    if (verified_.size() >= kRememberedTokens) verified_.clear();
  }
  verified_.insert_or_assign(key, Verified{*claims, keys, valid_until});
  return claims;
}

// Checks no signature, so pass only claims that have been verified. Missing claims fall back to
// empty or false, and admin needs a verified email that matches the list exactly, case included.
rules::Caller Tokens::caller_from(const nlohmann::json& claims) const {
  rules::Caller caller;
  caller.uid = claims.value("sub", "");
  caller.email = claims.value("email", "");
  caller.email_verified = claims.value("email_verified", false);
  const auto firebase = claims.value("firebase", nlohmann::json::object());
  caller.anonymous = firebase.value("sign_in_provider", "") == "anonymous";
  caller.admin = caller.email_verified && !caller.email.empty() &&
                 std::find(settings_.admin_emails.begin(), settings_.admin_emails.end(),
                           caller.email) != settings_.admin_emails.end();
  return caller;
}

// The audience suffix marks this kind of token, and verify_custom_token expects the same one. It
// is valid for 3600 seconds, an hour, whatever lifetime the settings give identity tokens.
std::string Tokens::custom_token(const std::string& uid) const {
  const auto now = unix_now();
  const nlohmann::json claims = {{"iss", settings_.issuer},
                                 {"aud", settings_.issuer + "/custom-token"},
                                 {"sub", uid},
                                 {"uid", uid},
                                 {"iat", now},
                                 {"exp", now + 3600}};
  const auto signer = keys_.signer();
  return core::sign_rs256(claims, signer.key, signer.kid);
}

std::optional<std::string> Tokens::verify_custom_token(std::string_view token) const {
  core::JwtExpectations expect;
  expect.issuers = {settings_.issuer};
  expect.audience = settings_.issuer + "/custom-token";
  expect.leeway = settings_.leeway;
  auto claims =
      core::verify_rs256(token, *keys_.key_set(), expect, std::chrono::system_clock::now());
  // A failed check and a uid that is missing or no string give the same empty result.
  if (!claims || !claims->contains("uid") || !(*claims)["uid"].is_string()) return std::nullopt;
  return (*claims)["uid"].get<std::string>();
}

std::string Tokens::new_refresh_token() {
  unsigned char bytes[32];
  // Without this check a failed generator could leave `bytes` uninitialized and the token
  // predictable.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
  return core::base64url_encode(std::string_view(reinterpret_cast<char*>(bytes), sizeof bytes));
}

// No salt, so equal tokens give equal hashes and one can be matched by its hash.
std::string Tokens::hash_refresh_token(std::string_view token) { return core::sha256_hex(token); }

}  // namespace glimmet::cloud::auth
