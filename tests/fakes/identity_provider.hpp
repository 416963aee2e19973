#pragma once
// The token side of a hosted identity service: it publishes its RS256 signing
// keys as a JWK set (with Cache-Control max-age, like the real key endpoint)
// and mints identity tokens with the claims that service puts in them.

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/jwk.hpp"
#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

class FakeIdentityProvider {
 public:
  static constexpr std::string_view kJwksPath =
      "/service_accounts/v1/jwk/securetoken@system.gserviceaccount.com";

  explicit FakeIdentityProvider(FakeServer& server, std::string project_id = "glimmet-test");

  std::string jwks_url() const;
  std::string issuer() const { return "https://securetoken.google.com/" + project_id_; }
  const std::string& audience() const { return project_id_; }

  // Fresh claims of a signed-in e-mail user, valid for an hour from now.
  nlohmann::json claims_for(const std::string& uid) const;
  std::string mint(const nlohmann::json& claims) const;
  std::string mint_for(const std::string& uid) const { return mint(claims_for(uid)); }

  // A new current key; the previous one leaves the published set.
  void rotate();
  void set_max_age(int seconds);
  std::string current_kid() const;
  core::RsaPrivateKey current_key() const;

 private:
  nlohmann::json key_set() const;

  FakeServer& server_;
  std::string project_id_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, core::RsaPrivateKey>> keys_;  // newest last
  int max_age_ = 3600;
  int generation_ = 0;
};

}  // namespace glimmet::fakes
