// The identity check on protected /api paths: which Authorization headers and
// which tokens get through, and how the signing keys are kept current.
#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include "core/base64.hpp"
#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {
namespace {

using nlohmann::json;

// The signature bytes are encoded exactly as given and never computed. With the default the token
// ends in a dot, so it still has three parts, the last one empty, and cannot be refused merely for
// its shape.
std::string unsigned_token(const json& header, const json& claims,
                           std::string_view signature = "") {
  return core::base64url_encode(header.dump()) + "." + core::base64url_encode(claims.dump()) + "." +
         core::base64url_encode(signature);
}

// Signs the encoded header and claims, joined by a dot, just as they are sent. The MAC is
// therefore correct for the given secret, and a refusal has to come from the algorithm or the key,
// not from a damaged signature.
std::string hs256_token(const json& header, const json& claims, std::string_view secret) {
  const auto input =
      core::base64url_encode(header.dump()) + "." + core::base64url_encode(claims.dump());
  // SHA-256 gives 32 bytes, which fills this buffer exactly. HMAC reports the size it wrote in
  // length.
  unsigned char mac[32];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac, &length);
  // The MAC is raw binary and may hold zero bytes, so the view takes its length explicitly rather
  // than stopping at a terminator.
  return input + "." +
         core::base64url_encode(std::string_view(reinterpret_cast<char*>(mac), length));
}

// The first code answers requests from which no bearer token could be read, the second those whose
// token was read but did not pass.
constexpr std::string_view kAuthRequired = "AUTH_REQUIRED";
constexpr std::string_view kInvalid = "INVALID_AUTH";

// The requested path has no handler, so 404 is the sign that a request got past the identity
// check, while 401 means it was stopped there.
TEST(IdentityGuard, AuthorizationHeaderShapes) {
  TestServer server;
  const auto token = server.identity().mint_for("u1");
  struct Case {
    // nullopt sends no header at all, which is a different case from a header without a token.
    std::optional<std::string> authorization;
    int status;
    std::string_view error;
  };
  // The scheme name matches in any letter case and several spaces may follow it, but at least one
  // is required: "Bearer" joined directly to a valid token counts as no token. A word that is no
  // token gets the other error code, because the header itself was well formed.
  const Case cases[] = {
      {std::nullopt, 401, kAuthRequired},     {"Bearer", 401, kAuthRequired},
      {"Bearer ", 401, kAuthRequired},        {"Bearer    ", 401, kAuthRequired},
      {"Basic " + token, 401, kAuthRequired}, {"Bearer" + token, 401, kAuthRequired},
      {"Bearer " + token, 404, ""},           {"bearer " + token, 404, ""},
      {"BEARER   " + token, 404, ""},         {"Bearer not-a-token", 401, kInvalid},
  };
  for (const auto& c : cases) {
    // Only the first 20 characters go into the trace, so that a failure doesn't print a whole
    // token. Shorter values such as "Bearer" are kept as they are.
    SCOPED_TRACE(c.authorization.value_or("(none)").substr(0, 20));
    net::Headers headers;
    if (c.authorization) headers.emplace_back("Authorization", *c.authorization);
    auto reply = server.get("/api/unknown", headers);
    EXPECT_EQ(reply.status, c.status);
    if (!c.error.empty()) {
      EXPECT_EQ(reply.json()["error"], c.error);
    }
  }
  auto missing = server.get("/api/unknown");
  EXPECT_EQ(missing.json()["message"], "Firebase authentication is required.");
  // Three dot-separated parts look like a token from outside, so this reaches the token check and
  // gets its message instead of the one for a missing header.
  auto invalid = server.get("/api/unknown", {{"Authorization", "Bearer x.y.z"}});
  EXPECT_EQ(invalid.json()["message"], "The Firebase authentication token is invalid or expired.");
}

TEST(IdentityGuard, RefusesEveryTokenThatIsNotACurrentSignatureOfTheProject) {
  TestServer server;
  auto& identity = server.identity();
  const auto kid = identity.current_kid();
  const auto good = identity.claims_for("u1");
  // Copies the good claims, changes one and signs the result with the provider's key. The
  // signature matches the altered claims, so only the changed claim can decide the outcome.
  auto with = [&](const char* key, json value) {
    auto claims = good;
    claims[key] = std::move(value);
    return identity.mint(claims);
  };
  // Removes the claim entirely before signing, which tests an absent claim rather than an empty or
  // null one.
  auto without = [&](const char* key) {
    auto claims = good;
    claims.erase(key);
    return identity.mint(claims);
  };
  // The time offsets below count from the issue time in the good claims, so they stay consistent
  // with the iat that the altered tokens carry.
  const auto now = good["iat"].get<long long>();
  // Used together with the kid of the published key: the server finds a key under that kid, and
  // only the signature check can tell that it is the wrong one.
  const auto other_key = core::RsaPrivateKey::generate(2048);
  // The public key is no secret. A verifier that let the token's own alg header choose HMAC, with
  // this text as the secret, would accept a token that anyone can make.
  const auto public_jwk = identity.current_key().public_jwk(kid).dump();

  struct Case {
    const char* name;
    std::string token;
    bool accepted;
  };
  // The two expiry cases enclose the leeway: 30 seconds past exp still passes, 3600 seconds past
  // it doesn't. The audience may be a list as long as the project is in it, here as the second
  // entry.
  const Case cases[] = {
      {"valid", identity.mint(good), true},
      {"audience in a list", with("aud", json::array({"other", identity.audience()})), true},
      {"expired within leeway", with("exp", now - 30), true},
      {"alg none", unsigned_token({{"alg", "none"}, {"kid", kid}}, good), false},
      {"HS256 keyed with the public key",
       hs256_token({{"alg", "HS256"}, {"kid", kid}, {"typ", "JWT"}}, good, public_jwk), false},
      {"no kid", unsigned_token({{"alg", "RS256"}}, good, "sig"), false},
      {"unknown kid", core::sign_rs256(good, identity.current_key(), "someone-else"), false},
      {"signed by another key", core::sign_rs256(good, other_key, kid), false},
      {"wrong audience", with("aud", "another-project"), false},
      {"wrong issuer", with("iss", "https://securetoken.google.com/another-project"), false},
      {"expired", with("exp", now - 3600), false},
      {"no expiry", without("exp"), false},
      {"issued in the future", with("iat", now + 3600), false},
      {"no subject", with("sub", ""), false},
      {"two parts", "abc.def", false},
      {"four parts", identity.mint(good) + ".x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = server.get("/api/unknown", {{"Authorization", "Bearer " + c.token}});
    EXPECT_EQ(reply.status, c.accepted ? 404 : 401);
    if (!c.accepted) {
      EXPECT_EQ(reply.json()["error"], kInvalid);
    }
  }
}

// The genuine token goes first so that the server has already accepted it. A remembered result
// must not carry over to a token that differs in a single character.
TEST(IdentityGuard, TamperedTokenIsRefusedEvenAfterTheGenuineOneWasAccepted) {
  TestServer server;
  const auto token = server.identity().mint_for("u1");
  EXPECT_EQ(server.get("/api/unknown", {{"Authorization", "Bearer " + token}}).status, 404);
  auto tampered = token;
  // Flips the lowest bit of the fifth character after the first dot, which lies in the claims. The
  // signature covers that part, so it no longer matches.
  tampered[tampered.find('.') + 5] ^= 1;
  EXPECT_EQ(server.get("/api/unknown", {{"Authorization", "Bearer " + tampered}}).status, 401);
}

// The query string plays no part in the match, but a trailing slash or a further segment makes a
// different path, which needs a token again.
TEST(IdentityGuard, PublicPathsNeedNoTokenOnlyOnTheirExactPath) {
  TestServer server;
  EXPECT_EQ(server.get("/api/diagnostics/health?x=1").status, 200);
  EXPECT_EQ(server.get("/api/config/google").status, 200);
  EXPECT_EQ(server.get("/api/diagnostics/health/").status, 401);
  EXPECT_EQ(server.get("/api/config/google/x").status, 401);
}

TEST(SigningKeys, RotationIsFollowedAndRetiredKeysStopWorking) {
  // No pause between fetches here: the rotation follows the first fetch at once.
  TestServer server([](ServerConfig& config) {
    config.identity.jwks_refetch_interval = std::chrono::seconds(0);
  });
  auto& identity = server.identity();
  const auto old_token = identity.mint_for("u1");
  EXPECT_EQ(server.get("/api/unknown", {{"Authorization", "Bearer " + old_token}}).status, 404);
  // Counted after the first request has already loaded the keys, so the comparison below measures
  // only the fetch caused by the rotation.
  const auto fetches_before = server.fake().count("GET", fakes::FakeIdentityProvider::kJwksPath);

  identity.rotate();
  const auto new_token = identity.mint_for("u1");
  // This request has to come before the old token is retried: it makes the server load the new key
  // set, and until then the server would still hold the old key.
  EXPECT_EQ(server.get("/api/unknown", {{"Authorization", "Bearer " + new_token}}).status, 404);
  EXPECT_EQ(server.fake().count("GET", fakes::FakeIdentityProvider::kJwksPath), fetches_before + 1);
  // The old key left the published set, so its token no longer passes, even
  // though it was accepted (and remembered) before.
  EXPECT_EQ(server.get("/api/unknown", {{"Authorization", "Bearer " + old_token}}).status, 401);
}

// The signatures are made with the real current key and only the kid is unknown. Each of the 20
// tokens names a different kid, so remembering the unknown ones would not keep the number of
// fetches down.
TEST(SigningKeys, UnknownKidsDoNotHammerTheKeyEndpoint) {
  TestServer server;
  auto& identity = server.identity();
  const auto claims = identity.claims_for("u1");
  for (int i = 0; i < 20; ++i) {
    const auto forged =
        core::sign_rs256(claims, identity.current_key(), "forged-" + std::to_string(i));
    EXPECT_EQ(server.get("/api/unknown", {{"Authorization", "Bearer " + forged}}).status, 401);
  }
  // Leaves room for the first load and one further attempt, however many unknown kids arrive.
  EXPECT_LE(server.fake().count("GET", fakes::FakeIdentityProvider::kJwksPath), 2u);
}

// Five users give five different tokens, so remembering accepted tokens cannot explain the single
// fetch. The keys themselves must be reused.
TEST(SigningKeys, CachedForTheKeyEndpointsMaxAge) {
  TestServer server;
  for (int i = 0; i < 5; ++i) {
    const auto token = server.identity().mint_for("user-" + std::to_string(i));
    EXPECT_EQ(server.get("/api/unknown", {{"Authorization", "Bearer " + token}}).status, 404);
  }
  EXPECT_EQ(server.fake().count("GET", fakes::FakeIdentityProvider::kJwksPath), 1u);
}

TEST(SigningKeys, UnreachableKeyEndpointRefusesTokensWithoutFailingTheService) {
  TestServer server(
      [](ServerConfig& config) { config.identity.jwks_url = "http://127.0.0.1:1/keys"; });
  // The token is properly signed and current. It is refused only because the server has no key to
  // check it with, so a failed fetch closes the protected paths and leaves the public ones
  // working.
  const auto token = server.identity().mint_for("u1");
  EXPECT_EQ(server.get("/api/unknown", {{"Authorization", "Bearer " + token}}).status, 401);
  EXPECT_EQ(server.get("/api/diagnostics/health").status, 200);
}

// Zero is a real value and stays distinct from nullopt, which stands for no usable max-age. The
// s-maxage directive is a separate one and must not be read as max-age.
TEST(JwksCache, ReadsMaxAge) {
  using net::JwksCache;
  EXPECT_EQ(JwksCache::max_age("public, max-age=19302, must-revalidate"),
            std::chrono::seconds(19302));
  EXPECT_EQ(JwksCache::max_age("max-age=0"), std::chrono::seconds(0));
  EXPECT_EQ(JwksCache::max_age("no-cache"), std::nullopt);
  EXPECT_EQ(JwksCache::max_age("s-maxage=10"), std::nullopt);
  EXPECT_EQ(JwksCache::max_age("max-age=abc"), std::nullopt);
}

}  // namespace
}  // namespace glimmet::server::testing
