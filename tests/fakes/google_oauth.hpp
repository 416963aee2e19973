#pragma once
// Google's OAuth 2.0 side: the signing-key set at /oauth2/v3/certs, identity
// tokens with Google's claims, the token endpoint at /token that exchanges an
// authorization code (checking client, secret, redirect address and PKCE
// verifier as Google does) for {"id_token", "access_token", ...} or answers
// Google's error shape {"error","error_description"}, and the access tokens
// it handed out with the scope they carry (the calendar fake checks them).

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/jwk.hpp"
#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

struct GoogleUser {
  std::string sub;
  std::string email;
  bool email_verified = true;
  std::string name;
  std::string picture;
};

class FakeGoogleOAuth {
 public:
  static constexpr std::string_view kJwksPath = "/oauth2/v3/certs";
  static constexpr std::string_view kTokenPath = "/token";
  static constexpr std::string_view kIssuer = "https://accounts.google.com";

  explicit FakeGoogleOAuth(FakeServer& server);

  std::string jwks_url() const { return server_.base_url() + std::string(kJwksPath); }
  std::string token_url() const { return server_.base_url() + std::string(kTokenPath); }

  // A client the token endpoint accepts.
  void add_client(const std::string& client_id, const std::string& secret);

  // An identity token as Google issues it to `client_id`.
  std::string id_token(const GoogleUser& user, const std::string& client_id,
                       const std::string& nonce = {}, long lifetime_seconds = 3600) const;
  // Claims that can be altered before signing (wrong issuer, expired, ...).
  nlohmann::json claims(const GoogleUser& user, const std::string& client_id,
                        const std::string& nonce) const;
  std::string sign(const nlohmann::json& claims) const;

  // What Google remembers when the consent page hands out a code.
  struct Grant {
    std::string client_id;
    std::string redirect_uri;
    std::string code_challenge;  // S256
    std::string nonce;
    GoogleUser user;
    std::string scope = "openid email profile";
  };
  // Returns the authorization code for that grant (single use).
  std::string issue_code(Grant grant);

  // An access token for `user` with `scope`, as the token endpoint or the
  // implicit flow hands it out; looked up again by the APIs it opens.
  struct AccessGrant {
    GoogleUser user;
    std::string scope;
  };
  std::string issue_access_token(const GoogleUser& user, const std::string& scope);
  std::optional<AccessGrant> access_grant(const std::string& token) const;
  // The tokens handed out to `email` so far, oldest first.
  std::vector<std::string> access_tokens_of(const std::string& email) const;

 private:
  FakeResponse exchange(const FakeRequest& request);

  FakeServer& server_;
  core::RsaPrivateKey key_;
  std::string kid_ = "google-test-key";
  mutable std::mutex mutex_;
  std::map<std::string, std::string> clients_;
  std::map<std::string, Grant> codes_;
  std::map<std::string, AccessGrant> access_tokens_;
  int issued_ = 0;
};

}  // namespace glimmet::fakes
