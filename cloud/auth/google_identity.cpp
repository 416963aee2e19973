/*
 * Turns a Google identity token into a profile, or into nullopt without saying which check failed.
 * The constructor prepares one verifier for each configured client id. verify() uses the token's
 * audience to choose among them, awaits the verdict, and only then compares the nonce and copies
 * the claims out.
 */
#include "cloud/auth/google_identity.hpp"

#include "core/jwt.hpp"

namespace glimmet::cloud::auth {

GoogleIdentity::GoogleIdentity(net::HttpClient& http, const GoogleSettings& settings) {
  for (const auto& client : settings.client_ids) {
    net::TokenVerifierSettings verifier;
    verifier.jwks_url = settings.jwks_url;
    verifier.issuers = settings.issuers;
    verifier.audience = client;
    // A client id listed twice keeps its first verifier, since emplace leaves an existing entry
    // alone.
    by_client_.emplace(client, std::make_unique<net::TokenVerifier>(http, verifier));
  }
}

net::awaitable<std::optional<GoogleProfile>> GoogleIdentity::verify(
    std::string token, std::optional<std::string> nonce) {
  // The unverified audience only picks the verifier; that verifier then
  // checks the audience again along with everything else.
  const auto decoded = core::decode_jwt(token);
  if (!decoded) co_return std::nullopt;
  // Checked access: the token is unverified outside input and may lack it.
  const auto aud = decoded->claims.find("aud");
  if (aud == decoded->claims.end() || !aud->is_string()) co_return std::nullopt;
  const auto it = by_client_.find(aud->get<std::string>());
  if (it == by_client_.end()) co_return std::nullopt;
  auto pending_verify = it->second->verify(std::move(token));
  auto verdict = co_await std::move(pending_verify);
  if (!verdict) co_return std::nullopt;
  const auto& claims = **verdict;
  if (nonce && claims.value("nonce", "") != *nonce) co_return std::nullopt;
  GoogleProfile profile;
  profile.sub = claims.value("sub", "");
  // An account is identified by its subject, so a token without one is refused; email, name and
  // picture may be absent.
  if (profile.sub.empty()) co_return std::nullopt;
  if (claims.contains("email") && claims["email"].is_string())
    profile.email = claims["email"].get<std::string>();
  // The claim may be a boolean or the text "true"; whatever else it holds counts as not verified.
  const auto& verified = claims.value("email_verified", nlohmann::json(false));
  profile.email_verified = verified.is_boolean() ? verified.get<bool>() : verified == "true";
  if (claims.contains("name") && claims["name"].is_string())
    profile.name = claims["name"].get<std::string>();
  if (claims.contains("picture") && claims["picture"].is_string())
    profile.picture = claims["picture"].get<std::string>();
  co_return profile;
}

}  // namespace glimmet::cloud::auth
