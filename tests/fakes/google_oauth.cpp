/*
 * Issues and checks the credentials the other fakes depend on. A code from issue_code() is traded
 * once at the token endpoint by exchange(), which returns a signed identity token and an access
 * token; access_grant() later resolves that access token to its user and scope. The mutex guards
 * the clients, codes, access tokens and their counter, while the signing key and its id stay fixed
 * after construction and are read without it.
 */
#include "tests/fakes/google_oauth.hpp"

#include <algorithm>
#include <chrono>

#include "core/base64.hpp"
#include "core/jwt.hpp"
#include "core/net/url.hpp"
#include "core/sha256.hpp"
#include "tests/fakes/form_fields.hpp"

namespace glimmet::fakes {
namespace {

FakeResponse oauth_error(int status, const std::string& error, const std::string& description) {
  return FakeResponse::json(
      status, nlohmann::json{{"error", error}, {"error_description", description}}.dump());
}

}  // namespace

// Each instance generates its own key under the same key id, so a token signed by one instance
// does not verify against the key set of another.
FakeGoogleOAuth::FakeGoogleOAuth(FakeServer& server)
    : server_(server), key_(core::RsaPrivateKey::generate(2048)) {
  server_.route("GET", std::string(kJwksPath), [this](const FakeRequest&) {
    auto reply = FakeResponse::json(200, nlohmann::json{{"keys", {key_.public_jwk(kid_)}}}.dump());
    reply.headers.emplace_back("Cache-Control", "public, max-age=19000, must-revalidate");
    return reply;
  });
  server_.route("POST", std::string(kTokenPath),
                [this](const FakeRequest& request) { return exchange(request); });
}

void FakeGoogleOAuth::add_client(const std::string& client_id, const std::string& secret) {
  std::lock_guard lock(mutex_);
  clients_[client_id] = secret;
}

// Optional claims are left out when empty instead of being sent as empty strings. No lock is
// needed, since only the arguments and constants are read.
nlohmann::json FakeGoogleOAuth::claims(const GoogleUser& user, const std::string& client_id,
                                       const std::string& nonce) const {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  nlohmann::json claims = {{"iss", std::string(kIssuer)},
                           {"azp", client_id},
                           {"aud", client_id},
                           {"sub", user.sub},
                           {"email", user.email},
                           {"email_verified", user.email_verified},
                           {"iat", now},
                           {"exp", now + 3600}};
  if (!user.name.empty()) claims["name"] = user.name;
  if (!user.picture.empty()) claims["picture"] = user.picture;
  if (!nonce.empty()) claims["nonce"] = nonce;
  return claims;
}

std::string FakeGoogleOAuth::sign(const nlohmann::json& claims) const {
  return core::sign_rs256(claims, key_, kid_);
}

std::string FakeGoogleOAuth::id_token(const GoogleUser& user, const std::string& client_id,
                                      const std::string& nonce, long lifetime_seconds) const {
  auto c = claims(user, client_id, nonce);
  // Expiry is counted from the token's own issue time, so a lifetime of -60 yields a token that
  // expired a minute before it was issued.
  c["exp"] = c["iat"].get<long>() + lifetime_seconds;
  return sign(c);
}

std::string FakeGoogleOAuth::issue_code(Grant grant) {
  std::lock_guard lock(mutex_);
  // Codes and access tokens draw on the same counter: if the first code gets 1, the token issued
  // next gets 2.
  auto code = "4/0Aexample-code-" + std::to_string(++issued_);
  codes_[code] = std::move(grant);
  return code;
}

std::string FakeGoogleOAuth::issue_access_token(const GoogleUser& user, const std::string& scope) {
  std::lock_guard lock(mutex_);
  // access_tokens_of() parses the number after this prefix, so the prefix has to be the same in
  // both places and the number must come directly after it.
  auto token = "ya29.a0fake-" + std::to_string(++issued_) + "-" + user.sub;
  access_tokens_[token] = {user, scope};
  return token;
}

std::optional<FakeGoogleOAuth::AccessGrant> FakeGoogleOAuth::access_grant(
    const std::string& token) const {
  std::lock_guard lock(mutex_);
  const auto it = access_tokens_.find(token);
  if (it == access_tokens_.end()) return std::nullopt;
  // Returns a copy, which stays valid after the lock is gone.
  return it->second;
}

std::vector<std::string> FakeGoogleOAuth::access_tokens_of(const std::string& email) const {
  std::lock_guard lock(mutex_);
  // The map is ordered by text, where number 10 comes before number 2, so the counter is parsed
  // back out of each token and used as the sort key. std::stoi stops at the dash before the user's
  // sub.
  std::vector<std::pair<int, std::string>> found;
  for (const auto& [token, grant] : access_tokens_)
    if (grant.user.email == email)
      found.emplace_back(std::stoi(token.substr(std::string_view("ya29.a0fake-").size())), token);
  std::sort(found.begin(), found.end());
  std::vector<std::string> tokens;
  for (auto& [order, token] : found) tokens.push_back(std::move(token));
  return tokens;
}

FakeResponse FakeGoogleOAuth::exchange(const FakeRequest& request) {
  // Searching for the type instead of comparing it lets a suffix such as a charset parameter
  // through.
  if (request.header("Content-Type").find("application/x-www-form-urlencoded") ==
      std::string_view::npos)
    return oauth_error(400, "invalid_request", "Invalid content type.");
  auto form = parse_form(request.body);
  // A unique_lock because it has to be released early, before issue_access_token() takes the same
  // mutex.
  std::unique_lock lock(mutex_);
  if (form["grant_type"] != "authorization_code")
    return oauth_error(400, "unsupported_grant_type", "Invalid grant_type: " + form["grant_type"]);
  // The client is checked before the code is touched, so a wrong secret leaves the code usable for
  // another try, while a wrong redirect address or verifier further down uses it up.
  const auto client = clients_.find(form["client_id"]);
  if (client == clients_.end() || client->second != form["client_secret"])
    return oauth_error(401, "invalid_client", "Unauthorized");
  const auto it = codes_.find(form["code"]);
  if (it == codes_.end()) return oauth_error(400, "invalid_grant", "Malformed auth code.");
  // Copied because the entry is erased next and the grant is still needed for the checks and the
  // tokens.
  const auto grant = it->second;
  codes_.erase(it);  // codes are single use, even when the exchange fails
  if (grant.client_id != form["client_id"] || grant.redirect_uri != form["redirect_uri"])
    return oauth_error(400, "invalid_grant", "Bad Request");
  // PKCE with S256: the challenge from the authorization request must equal the base64url form of
  // the verifier's raw SHA-256 bytes.
  const auto digest = core::sha256(form["code_verifier"]);
  const auto challenge = core::base64url_encode(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
  if (challenge != grant.code_challenge)
    return oauth_error(400, "invalid_grant", "Invalid code verifier.");
  // From here on only the local copy of the grant is used. Holding the lock any longer would
  // deadlock in issue_access_token().
  lock.unlock();
  const auto token = core::sign_rs256(claims(grant.user, grant.client_id, grant.nonce), key_, kid_);
  return FakeResponse::json(
      200, nlohmann::json{{"access_token", issue_access_token(grant.user, grant.scope)},
                          {"expires_in", 3599},
                          {"scope", grant.scope},
                          {"token_type", "Bearer"},
                          {"id_token", token}}
               .dump());
}

}  // namespace glimmet::fakes
