/*
 * Signs identity tokens with an RSA key and serves the public half of it on the fake server, so a
 * verifier that fetches the set can check them. The route handler and the calling test share the
 * key list, its generation count and the max-age, which is why one mutex guards all three.
 * claims_for() touches none of them and needs no lock.
 */
#include "tests/fakes/identity_provider.hpp"

#include <chrono>

#include "core/jwt.hpp"

namespace glimmet::fakes {

FakeIdentityProvider::FakeIdentityProvider(FakeServer& server, std::string project_id)
    : server_(server), project_id_(std::move(project_id)) {
  // A key must exist before the route does: the other methods call keys_.back(), which is
  // undefined on an empty vector.
  rotate();
  server_.route("GET", std::string(kJwksPath), [this](const FakeRequest&) {
    std::lock_guard lock(mutex_);
    auto reply = FakeResponse::json(200, key_set().dump());
    reply.headers.emplace_back("Cache-Control", "public, max-age=" + std::to_string(max_age_) +
                                                    ", must-revalidate, no-transform");
    return reply;
  });
}

std::string FakeIdentityProvider::jwks_url() const {
  return server_.base_url() + std::string(kJwksPath);
}

nlohmann::json FakeIdentityProvider::claims_for(const std::string& uid) const {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return {
      {"iss", issuer()},
      {"aud", project_id_},
      {"auth_time", now},
      {"user_id", uid},
      {"sub", uid},
      {"iat", now},
      {"exp", now + 3600},
      {"email", uid + "@example.test"},
      {"email_verified", true},
      {"firebase",
       {{"identities", {{"email", {uid + "@example.test"}}}}, {"sign_in_provider", "password"}}},
  };
}

std::string FakeIdentityProvider::mint(const nlohmann::json& claims) const {
  std::lock_guard lock(mutex_);
  return core::sign_rs256(claims, keys_.back().second, keys_.back().first);
}

void FakeIdentityProvider::rotate() {
  // Generating the key is slow, so it happens before the lock and requests aren't held up.
  // Clearing and refilling then share one lock, so no reader sees an empty list.
  auto key = core::RsaPrivateKey::generate(2048);
  std::lock_guard lock(mutex_);
  keys_.clear();
  keys_.emplace_back("test-key-" + std::to_string(++generation_), std::move(key));
}

void FakeIdentityProvider::set_max_age(int seconds) {
  std::lock_guard lock(mutex_);
  max_age_ = seconds;
}

std::string FakeIdentityProvider::current_kid() const {
  std::lock_guard lock(mutex_);
  return keys_.back().first;
}

core::RsaPrivateKey FakeIdentityProvider::current_key() const {
  std::lock_guard lock(mutex_);
  return keys_.back().second;
}

// Takes no lock itself. The route handler calls it with mutex_ held, and that mutex is not
// recursive.
nlohmann::json FakeIdentityProvider::key_set() const {
  nlohmann::json keys = nlohmann::json::array();
  for (const auto& [kid, key] : keys_) keys.push_back(key.public_jwk(kid));
  return {{"keys", keys}};
}

}  // namespace glimmet::fakes
