#pragma once
// Google identity tokens: RS256 against Google's published keys, one of
// Google's issuers, and an audience that is one of our OAuth clients.

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cloud/cloud_config.hpp"
#include "core/net/token_verifier.hpp"

namespace glimmet::cloud::auth {

struct GoogleProfile {
  std::string sub;
  std::optional<std::string> email;
  bool email_verified = false;
  std::optional<std::string> name;
  std::optional<std::string> picture;
};

class GoogleIdentity {
 public:
  GoogleIdentity(net::HttpClient& http, const GoogleSettings& settings);

  // nullopt for any token that is not a valid Google identity token for one
  // of our clients, or whose nonce differs from `nonce` when one is expected.
  net::awaitable<std::optional<GoogleProfile>> verify(std::string token,
                                                      std::optional<std::string> nonce = {});

 private:
  std::map<std::string, std::unique_ptr<net::TokenVerifier>> by_client_;
};

}  // namespace glimmet::cloud::auth
