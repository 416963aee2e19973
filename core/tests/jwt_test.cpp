#include "core/jwt.hpp"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "core/base64.hpp"

namespace glimmet::core {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const auto kNow = std::chrono::system_clock::time_point(1'700'000'000s);
constexpr std::int64_t kNowSeconds = 1'700'000'000;
constexpr const char* kIssuer = "https://issuer.example";
constexpr const char* kAudience = "glimmet";

std::string b64json(const json& value) { return base64url_encode(value.dump()); }

// Assembles a token by hand so that tests can use headers sign_rs256 never
// writes.
std::string signed_token(const json& header, const json& claims, const RsaPrivateKey& key) {
  const std::string input = b64json(header) + "." + b64json(claims);
  return input + "." + base64url_encode(key.sign_sha256(input));
}

// What an attacker would use as the HMAC secret in a key-confusion attack.
std::string public_key_pem(const RsaPrivateKey& key) {
  const std::string pem = key.to_pem();
  std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                               &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
  if (!pkey || !out || PEM_write_bio_PUBKEY(out.get(), pkey.get()) != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string hs256_token(const json& header, const json& claims, const std::string& secret) {
  const std::string input = b64json(header) + "." + b64json(claims);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), int(secret.size()),
       reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac, &length);
  return input + "." + base64url_encode(std::string(reinterpret_cast<char*>(mac), length));
}

class Jwt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = std::make_unique<RsaPrivateKey>(RsaPrivateKey::generate());
    other_key_ = std::make_unique<RsaPrivateKey>(RsaPrivateKey::generate());
    keys_ =
        std::make_unique<JwkSet>(*JwkSet::parse({{"keys", json::array({key_->public_jwk("k1")})}}));
  }
  static void TearDownTestSuite() {
    keys_.reset();
    other_key_.reset();
    key_.reset();
  }

  static json good_claims() {
    return {{"iss", kIssuer},          {"aud", kAudience},         {"sub", "user-1"},
            {"iat", kNowSeconds - 10}, {"exp", kNowSeconds + 300}, {"nonce", "n-123"}};
  }
  static json good_header() { return {{"alg", "RS256"}, {"kid", "k1"}, {"typ", "JWT"}}; }
  static JwtExpectations expectations() {
    return {{"https://other.example", kIssuer}, kAudience, 60s, "n-123"};
  }
  static std::string sign(const json& claims) { return sign_rs256(claims, *key_, "k1"); }
  static std::string sign_edited(const std::function<void(json&)>& edit) {
    json claims = good_claims();
    edit(claims);
    return sign(claims);
  }

  static std::unique_ptr<RsaPrivateKey> key_;
  static std::unique_ptr<RsaPrivateKey> other_key_;
  static std::unique_ptr<JwkSet> keys_;
};

std::unique_ptr<RsaPrivateKey> Jwt::key_;
std::unique_ptr<RsaPrivateKey> Jwt::other_key_;
std::unique_ptr<JwkSet> Jwt::keys_;

TEST_F(Jwt, SignedTokenVerifiesAndYieldsItsClaims) {
  const auto claims = verify_rs256(sign(good_claims()), *keys_, expectations(), kNow);
  ASSERT_TRUE(claims.ok()) << to_string(claims.error());
  EXPECT_EQ(*claims, good_claims());
}

TEST_F(Jwt, DecodeExposesHeaderClaimsAndSignedParts) {
  const std::string token = sign(good_claims());
  const auto decoded = decode_jwt(token);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->header, good_header());
  EXPECT_EQ(decoded->claims, good_claims());
  EXPECT_EQ(decoded->signing_input, token.substr(0, token.rfind('.')));
  EXPECT_EQ(decoded->signature.size(), 256u);  // one 2048-bit RSA block
  EXPECT_EQ(jwt_kid(token), "k1");
}

TEST_F(Jwt, KidIsReadOnlyFromWellFormedHeaders) {
  json no_kid = good_header();
  no_kid.erase("kid");
  json numeric_kid = good_header();
  numeric_kid["kid"] = 7;
  EXPECT_EQ(jwt_kid(signed_token(no_kid, good_claims(), *key_)), std::nullopt);
  EXPECT_EQ(jwt_kid(signed_token(numeric_kid, good_claims(), *key_)), std::nullopt);
  EXPECT_EQ(jwt_kid("not.a.token"), std::nullopt);
}

TEST_F(Jwt, EachFlawMapsToItsError) {
  const json claims = good_claims();
  const std::string good = sign(claims);
  const std::string good_input = good.substr(0, good.rfind('.'));
  const std::string good_signature = good.substr(good.rfind('.') + 1);
  const auto with_header = [&](const std::function<void(json&)>& edit) {
    json header = good_header();
    edit(header);
    return signed_token(header, claims, *key_);
  };
  const auto patched = [&](const json& patch) {
    json edited = claims;
    edited.update(patch);
    return edited;
  };
  const std::string signature_bytes = *base64url_decode(good_signature);

  const struct {
    const char* name;
    std::string token;
    std::optional<JwtError> expected;  // nullopt: accepted
  } cases[] = {
      // Structure.
      {"garbage", "not a token", JwtError::malformed},
      {"empty", "", JwtError::malformed},
      {"two parts", good_input, JwtError::malformed},
      {"four parts", good + ".AAAA", JwtError::malformed},
      {"empty signature part", good_input + ".", JwtError::malformed},
      {"padded part", good + "==", JwtError::malformed},
      {"header is not JSON", base64url_encode("{alg") + good.substr(good.find('.')),
       JwtError::malformed},
      {"payload is an array", b64json(good_header()) + "." + b64json(json::array()) + ".AAAA",
       JwtError::malformed},
      // Header.
      {"alg none with empty signature",
       b64json({{"alg", "none"}, {"kid", "k1"}}) + "." + b64json(claims) + ".",
       JwtError::malformed},
      {"alg none with a signature",
       b64json({{"alg", "none"}, {"kid", "k1"}}) + "." + b64json(claims) + "." + good_signature,
       JwtError::unsupported_algorithm},
      {"HS256 keyed with the public key PEM",
       hs256_token({{"alg", "HS256"}, {"kid", "k1"}, {"typ", "JWT"}}, claims,
                   public_key_pem(*key_)),
       JwtError::unsupported_algorithm},
      {"alg in lower case", with_header([](json& h) { h["alg"] = "rs256"; }),
       JwtError::unsupported_algorithm},
      {"missing alg", with_header([](json& h) { h.erase("alg"); }),
       JwtError::unsupported_algorithm},
      {"other typ", with_header([](json& h) { h["typ"] = "at+jwt"; }),
       JwtError::unsupported_algorithm},
      {"no typ", with_header([](json& h) { h.erase("typ"); }), std::nullopt},
      {"critical extension", with_header([](json& h) { h["crit"] = {"exp"}; }),
       JwtError::unsupported_algorithm},
      {"missing kid", with_header([](json& h) { h.erase("kid"); }), JwtError::missing_kid},
      {"numeric kid", with_header([](json& h) { h["kid"] = 1; }), JwtError::missing_kid},
      {"unknown kid", sign_rs256(claims, *key_, "k2"), JwtError::unknown_kid},
      // Signature.
      {"tampered payload",
       b64json(good_header()) + "." + b64json(patched({{"sub", "admin"}})) + "." + good_signature,
       JwtError::bad_signature},
      {"signed by another key", sign_rs256(claims, *other_key_, "k1"), JwtError::bad_signature},
      {"truncated signature", good_input + "." + base64url_encode(signature_bytes.substr(1)),
       JwtError::bad_signature},
      {"bad signature beats expiry",
       sign_rs256(patched({{"exp", kNowSeconds - 3600}}), *other_key_, "k1"),
       JwtError::bad_signature},
      // Times: exp + 60 s leeway is the last accepted second.
      {"expired within leeway", sign_edited([](json& c) { c["exp"] = kNowSeconds - 60; }),
       std::nullopt},
      {"expired beyond leeway", sign_edited([](json& c) { c["exp"] = kNowSeconds - 61; }),
       JwtError::expired},
      {"fractional exp beyond leeway", sign_edited([](json& c) { c["exp"] = kNowSeconds - 60.5; }),
       JwtError::expired},
      {"no exp", sign_edited([](json& c) { c.erase("exp"); }), JwtError::expired},
      {"exp as text", sign_edited([](json& c) { c["exp"] = std::to_string(kNowSeconds + 300); }),
       JwtError::expired},
      {"expiry checked before issuer", sign_edited([](json& c) {
         c.update({{"exp", kNowSeconds - 3600}, {"iss", "evil"}});
       }),
       JwtError::expired},
      {"iat slightly ahead", sign_edited([](json& c) { c["iat"] = kNowSeconds + 60; }),
       std::nullopt},
      {"iat in the future", sign_edited([](json& c) { c["iat"] = kNowSeconds + 61; }),
       JwtError::not_yet_valid},
      {"nbf in the future", sign_edited([](json& c) { c["nbf"] = kNowSeconds + 3600; }),
       JwtError::not_yet_valid},
      {"iat as text", sign_edited([](json& c) { c["iat"] = "now"; }), JwtError::not_yet_valid},
      // Issuer and audience.
      {"second accepted issuer", sign_edited([](json& c) { c["iss"] = "https://other.example"; }),
       std::nullopt},
      {"wrong iss", sign_edited([](json& c) { c["iss"] = "https://issuer.example.evil"; }),
       JwtError::wrong_issuer},
      {"missing iss", sign_edited([](json& c) { c.erase("iss"); }), JwtError::wrong_issuer},
      {"wrong aud", sign_edited([](json& c) { c["aud"] = "someone-else"; }),
       JwtError::wrong_audience},
      {"aud array holding ours", sign_edited([](json& c) {
         c["aud"] = {"someone-else", kAudience};
       }),
       std::nullopt},
      {"aud array without ours", sign_edited([](json& c) {
         c["aud"] = {"a", "b"};
       }),
       JwtError::wrong_audience},
      {"missing aud", sign_edited([](json& c) { c.erase("aud"); }), JwtError::wrong_audience},
      // Subject and nonce.
      {"missing sub", sign_edited([](json& c) { c.erase("sub"); }), JwtError::missing_subject},
      {"empty sub", sign_edited([](json& c) { c["sub"] = ""; }), JwtError::missing_subject},
      {"numeric sub", sign_edited([](json& c) { c["sub"] = 42; }), JwtError::missing_subject},
      {"nonce mismatch", sign_edited([](json& c) { c["nonce"] = "n-124"; }),
       JwtError::nonce_mismatch},
      {"missing nonce", sign_edited([](json& c) { c.erase("nonce"); }), JwtError::nonce_mismatch},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = verify_rs256(c.token, *keys_, expectations(), kNow);
    if (c.expected) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(to_string(result.error()), to_string(*c.expected));
    } else {
      EXPECT_TRUE(result.ok()) << to_string(result.error());
    }
  }
}

TEST_F(Jwt, ExpectationsControlNonceAndAudience) {
  const std::string no_nonce = sign_edited([](json& c) { c.erase("nonce"); });
  JwtExpectations without_nonce = expectations();
  without_nonce.nonce.reset();
  EXPECT_TRUE(verify_rs256(no_nonce, *keys_, without_nonce, kNow).ok());

  // An unconfigured audience must not match a token whose aud is empty too.
  const std::string empty_aud = sign_edited([](json& c) { c["aud"] = ""; });
  JwtExpectations no_audience = expectations();
  no_audience.audience.clear();
  const auto result = verify_rs256(empty_aud, *keys_, no_audience, kNow);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), JwtError::wrong_audience);

  JwtExpectations no_issuers = expectations();
  no_issuers.issuers.clear();
  const auto unlisted = verify_rs256(sign(good_claims()), *keys_, no_issuers, kNow);
  ASSERT_FALSE(unlisted.ok());
  EXPECT_EQ(unlisted.error(), JwtError::wrong_issuer);
}

TEST(JwtErrorNames, AreDistinctKebabCaseWords) {
  std::set<std::string_view> seen;
  for (int i = 0; i <= static_cast<int>(JwtError::nonce_mismatch); ++i) {
    const auto name = to_string(static_cast<JwtError>(i));
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos);
  }
}

TEST(RsaKey, PemRoundTripKeepsTheKey) {
  const auto key = RsaPrivateKey::generate();
  const auto reloaded = RsaPrivateKey::from_pem(key.to_pem());
  ASSERT_TRUE(reloaded.has_value());
  EXPECT_EQ(reloaded->public_jwk("k"), key.public_jwk("k"));
  EXPECT_TRUE(key.public_key().verify_sha256("data", reloaded->sign_sha256("data")));
  EXPECT_FALSE(key.public_key().verify_sha256("datA", reloaded->sign_sha256("data")));
}

TEST(RsaKey, FromPemRejectsWhatIsNotAnRsaPrivateKey) {
  const std::string pem = RsaPrivateKey::generate().to_pem();
  EXPECT_FALSE(RsaPrivateKey::from_pem("").has_value());
  EXPECT_FALSE(RsaPrivateKey::from_pem("-----BEGIN PRIVATE KEY-----\nAAAA\n").has_value());
  EXPECT_FALSE(RsaPrivateKey::from_pem(pem.substr(0, pem.size() / 2)).has_value());
}

TEST(RsaKey, JwkComponentsMustDescribeAStrongKey) {
  const json jwk = RsaPrivateKey::generate().public_jwk("k");
  const std::string n = jwk["n"], e = jwk["e"];
  EXPECT_EQ(jwk["kty"], "RSA");
  EXPECT_EQ(jwk["alg"], "RS256");
  EXPECT_EQ(jwk["use"], "sig");
  EXPECT_EQ(jwk["kid"], "k");
  EXPECT_EQ(e, "AQAB");  // 65537
  EXPECT_TRUE(RsaPublicKey::from_jwk_components(n, e).has_value());

  const json weak = RsaPrivateKey::generate(1024).public_jwk("weak");
  EXPECT_FALSE(
      RsaPublicKey::from_jwk_components(weak["n"].get<std::string>(), weak["e"].get<std::string>())
          .has_value());
  EXPECT_FALSE(RsaPublicKey::from_jwk_components(n + "!", e).has_value());
  EXPECT_FALSE(RsaPublicKey::from_jwk_components(n, "").has_value());
  EXPECT_FALSE(RsaPublicKey::from_jwk_components(n, "AQ").has_value());    // e = 1
  EXPECT_FALSE(RsaPublicKey::from_jwk_components(n, "AQAA").has_value());  // even e
}

TEST(JwkSet, KeepsOnlyUsableRs256Keys) {
  const auto key = RsaPrivateKey::generate();
  const auto weak = RsaPrivateKey::generate(1024);
  json bare = key.public_jwk("bare");
  bare.erase("alg");
  bare.erase("use");
  const auto edited = [&](const char* kid, const char* member, json value) {
    json jwk = key.public_jwk(kid);
    jwk[member] = std::move(value);
    return jwk;
  };
  const json document = {
      {"keys", json::array({key.public_jwk("good"),
                            bare,
                            weak.public_jwk("weak"),
                            {{"kty", "oct"}, {"kid", "hmac"}, {"k", "c2VjcmV0"}, {"alg", "HS256"}},
                            edited("hs-alg", "alg", "HS256"),
                            edited("ec", "kty", "EC"),
                            edited("enc", "use", "enc"),
                            edited("bad-n", "n", "***"),
                            edited("numeric-n", "n", 5),
                            edited("numeric-kid", "kid", 5),
                            "not an object"})},
  };

  const auto set = JwkSet::parse(document);
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->size(), 2u);
  ASSERT_NE(set->find("good"), nullptr);
  EXPECT_EQ(set->find("good")->alg, "RS256");
  ASSERT_NE(set->find("bare"), nullptr);
  EXPECT_EQ(set->find("bare")->alg, "");
  for (const char* kid : {"weak", "hmac", "hs-alg", "ec", "enc", "bad-n", "numeric-n", ""}) {
    EXPECT_EQ(set->find(kid), nullptr) << kid;
  }
  EXPECT_TRUE(set->find("good")->key.verify_sha256("x", key.sign_sha256("x")));
}

TEST(JwkSet, WeakKeyCannotVouchForAToken) {
  const auto weak = RsaPrivateKey::generate(1024);
  const auto set = JwkSet::parse({{"keys", json::array({weak.public_jwk("weak")})}});
  ASSERT_TRUE(set.has_value());
  const json claims = {{"iss", kIssuer}, {"aud", kAudience}, {"sub", "s"}, {"exp", kNowSeconds}};
  const auto result = verify_rs256(sign_rs256(claims, weak, "weak"), *set,
                                   {{kIssuer}, kAudience, 60s, std::nullopt}, kNow);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), JwtError::unknown_kid);
}

TEST(JwkSet, RejectsDocumentsWithoutAKeysArray) {
  for (const json& document : {json::object(), json{{"keys", json::object()}}, json{{"keys", "x"}},
                               json::array(), json("keys")}) {
    EXPECT_FALSE(JwkSet::parse(document).has_value()) << document.dump();
  }
  EXPECT_EQ(JwkSet::parse({{"keys", json::array()}})->size(), 0u);
}

}  // namespace
}  // namespace glimmet::core
