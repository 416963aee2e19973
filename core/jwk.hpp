#pragma once
// RSA keys for RS256 and the JSON Web Key sets that publish them.

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmet::core {

class RsaPrivateKey;

// A public RSA key that checks RS256 (PKCS#1 v1.5 with SHA-256) signatures.
// Copies share one immutable OpenSSL key, so passing it around is cheap and
// verifying from several threads at once is safe.
class RsaPublicKey {
 public:
  // Builds a key from a JWK's base64url modulus and exponent. Moduli under
  // 2048 bits are refused so that a weak published key can never vouch for a
  // token.
  static std::optional<RsaPublicKey> from_jwk_components(std::string_view n_b64url,
                                                         std::string_view e_b64url);

  bool verify_sha256(std::string_view data, std::string_view signature) const;

 private:
  friend class RsaPrivateKey;
  explicit RsaPublicKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}

  std::shared_ptr<EVP_PKEY> key_;
};

// An RSA key pair for signing our own tokens. Copies share one key.
class RsaPrivateKey {
 public:
  // Throws std::runtime_error if OpenSSL cannot make a key of that size.
  static RsaPrivateKey generate(int bits = 2048);
  // Reads an unencrypted PEM private key (PKCS#8 or PKCS#1); nullopt if the
  // text is not one or the key is not RSA.
  static std::optional<RsaPrivateKey> from_pem(std::string_view pem);

  // Unencrypted PKCS#8 PEM.
  std::string to_pem() const;
  // Raw RS256 signature bytes.
  std::string sign_sha256(std::string_view data) const;
  // {"kty":"RSA","alg":"RS256","use":"sig","kid":..,"n":..,"e":..}
  nlohmann::json public_jwk(std::string_view kid) const;
  RsaPublicKey public_key() const;

 private:
  explicit RsaPrivateKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}

  std::shared_ptr<EVP_PKEY> key_;
};

struct Jwk {
  std::string kid;  // empty when the key set gave none
  std::string alg;  // empty when the key set gave none
  RsaPublicKey key;
};

// The RS256 signing keys of a JWK set, looked up by key id.
class JwkSet {
 public:
  // Takes {"keys":[...]}. Keys we could not safely use for RS256 (another key
  // type or algorithm, a use other than "sig", a malformed or weak modulus)
  // are left out; only a document without a "keys" array is rejected.
  static std::optional<JwkSet> parse(const nlohmann::json& jwks);

  // The first key with this id, or nullptr.
  const Jwk* find(std::string_view kid) const;
  std::size_t size() const { return keys_.size(); }

 private:
  std::vector<Jwk> keys_;
};

}  // namespace glimmet::core
