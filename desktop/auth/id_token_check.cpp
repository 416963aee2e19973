/*
 * Decides whether an identity token was issued by Google for this client and this attempt.
 * check_id_token fetches the key set and hands it to check_id_token_with_keys, which takes the
 * time as an argument and needs no network. That one chooses a key by the token's own header,
 * verifies the signature, then looks at audience, issuer and expiry, and last at the nonce. What
 * is read before the signature check is unproven and serves only to choose the key or to refuse.
 * Success is the value true; a refusal is a Failure, never false.
 */
#include "auth/id_token_check.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "auth/sign_in_failure.hpp"
#include "core/base64.hpp"
#include "core/jwk.hpp"
#include "core/jwt.hpp"

namespace glimmet::host::auth {

namespace {

using core::Failure;
using nlohmann::json;
using Check = core::Result<bool, std::string>;

const std::string kUnverified = "The Google identity token could not be verified.";

// Only the part before the first dot is decoded. Parsing without exceptions yields a discarded
// value for bad JSON, and that fails the object test too.
std::optional<json> decode_header(const std::string& token) {
  auto dot = token.find('.');
  if (dot == std::string::npos) return std::nullopt;
  auto text = core::base64url_decode(std::string_view(token).substr(0, dot));
  if (!text) return std::nullopt;
  auto header = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!header.is_object()) return std::nullopt;
  return header;
}

// The header's kid, once kid and alg are known to be usable.
core::Result<std::string, std::string> signing_key_id(const std::string& token) {
  auto header = decode_header(token);
  if (!header)
    return Failure{plain_failure("invalid-id-token", "Google returned an invalid identity token.")};
  auto kid = header->find("kid");
  if (kid == header->end() || !kid->is_string())
    return Failure{plain_failure("invalid-id-token",
                                 "The Google identity token has no signing key identifier.")};
  // The algorithm is fixed here rather than taken from the token, since the signature is later
  // verified with an RSA key and SHA-256.
  auto alg = header->find("alg");
  if (alg == header->end() || *alg != "RS256")
    return Failure{plain_failure("invalid-id-token",
                                 "The Google identity token used an unexpected algorithm.")};
  return kid->get<std::string>();
}

// An empty alg means the key set gave none or null; such a key is accepted for RS256.
struct KeyEntry {
  std::string kid;
  std::string n;
  std::string e;
  std::string alg;
};

// The key set's entries in order; nullopt when it is not a key set.
std::optional<std::vector<KeyEntry>> read_key_set(const std::string& text) {
  auto parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object() || !parsed.contains("keys") || !parsed["keys"].is_array())
    return std::nullopt;
  std::vector<KeyEntry> entries;
  for (const auto& key : parsed["keys"]) {
    auto text_member = [&](const char* name) -> const json* {
      auto it = key.find(name);
      return it != key.end() && it->is_string() ? &*it : nullptr;
    };
    // The object test comes first, since members are looked up only in objects. One malformed
    // entry rejects the whole set, even if the wanted key is elsewhere in it.
    if (!key.is_object() || !text_member("kid") || !text_member("n") || !text_member("e"))
      return std::nullopt;
    auto alg = key.find("alg");
    if (alg != key.end() && !alg->is_string() && !alg->is_null()) return std::nullopt;
    entries.push_back({key["kid"], key["n"], key["e"],
                       alg != key.end() && alg->is_string() ? alg->get<std::string>() : ""});
  }
  return entries;
}

// An audience may be one string or a list; in a list it is enough that one element equals the
// client id.
bool audience_matches(const json& aud, const std::string& client_id) {
  if (aud.is_string()) return aud == client_id;
  if (aud.is_array())
    return std::any_of(aud.begin(), aud.end(), [&](const json& a) { return a == client_id; });
  return false;
}

bool claims_acceptable(const json& claims, const SignInSettings& settings,
                       const TokenExpectations& expect, std::chrono::system_clock::time_point now) {
  if (!claims.contains("aud") || !audience_matches(claims["aud"], expect.client_id)) return false;
  auto iss = claims.find("iss");
  if (iss == claims.end() || !iss->is_string() ||
      std::find(settings.issuers.begin(), settings.issuers.end(), iss->get<std::string>()) ==
          settings.issuers.end())
    return false;
  auto exp = claims.find("exp");
  if (exp == claims.end() || !exp->is_number()) return false;
  // With a leeway of 60 seconds and now at 1000, earliest is 940: exp 940 still passes and 939
  // does not. Doubles let a fractional exp be compared as it stands.
  auto earliest =
      std::chrono::duration<double>((now - settings.expiry_leeway).time_since_epoch()).count();
  return exp->get<double>() >= earliest;
}

}  // namespace

Check check_id_token_with_keys(const std::string& token, const std::string& key_set_json,
                               const SignInSettings& settings, const TokenExpectations& expect,
                               std::chrono::system_clock::time_point now) {
  auto kid = signing_key_id(token);
  if (!kid) return Failure{kid.error()};
  auto entries = read_key_set(key_set_json);
  if (!entries)
    return Failure{plain_failure("invalid-key-set", "Google's signing keys could not be read.")};
  // The first entry with the token's kid and a usable alg is taken; later duplicates are not
  // tried.
  auto entry = std::find_if(entries->begin(), entries->end(), [&](const KeyEntry& candidate) {
    return candidate.kid == *kid && (candidate.alg.empty() || candidate.alg == "RS256");
  });
  if (entry == entries->end())
    return Failure{
        plain_failure("unknown-signing-key", "Google's matching signing key was not found.")};
  auto key = core::RsaPublicKey::from_jwk_components(entry->n, entry->e);
  if (!key)
    return Failure{plain_failure("invalid-signing-key", "Google's signing key was invalid.")};

  auto decoded = core::decode_jwt(token);
  // The tests run left to right, so the claims are looked at only once the signature holds. All
  // three failures share one text and do not tell which it was.
  if (!decoded || !key->verify_sha256(decoded->signing_input, decoded->signature) ||
      !claims_acceptable(decoded->claims, settings, expect, now))
    return Failure{plain_failure("invalid-id-token", kUnverified)};
  auto nonce = decoded->claims.find("nonce");
  // The nonce ties the token to this attempt: a properly signed, unexpired token from an earlier
  // consent fails here.
  if (nonce == decoded->claims.end() || *nonce != expect.nonce)
    return Failure{plain_failure(
        "invalid-nonce", "The authentication response did not match this sign-in attempt.")};
  return true;
}

net::awaitable<Check> check_id_token(net::HttpClient& client, const SignInSettings& settings,
                                     const std::string& token, const TokenExpectations& expect) {
  // The header is checked before any key is fetched.
  auto kid = signing_key_id(token);
  if (!kid) co_return Failure{kid.error()};

  net::HttpRequest request;
  request.url = settings.key_set_url;
  request.headers = {{"Accept", "application/json"}};
  request.timeout = settings.request_timeout;
  auto fetching = client.send(std::move(request));
  auto answer = co_await std::move(fetching);
  if (!answer)
    co_return Failure{plain_failure("network", "Google's signing keys could not be reached.")};
  if (!answer->success())
    co_return Failure{plain_failure("network", "Google did not provide its signing keys.")};
  co_return check_id_token_with_keys(token, answer->body, settings, expect,
                                     std::chrono::system_clock::now());
}

}  // namespace glimmet::host::auth
