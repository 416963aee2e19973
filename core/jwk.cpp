/*
 * Wraps OpenSSL's RSA keys for signing and verifying with SHA-256, and converts them to and from
 * PEM and JSON Web Keys. Published keys travel from JwkSet::parse through usable_jwk to
 * from_jwk_components, which decodes and checks the numbers before rsa_public_from builds the key.
 * Unusable outside input comes back as nullopt or false, while failures in generating, exporting
 * or signing throw. OpenSSL objects are held by smart pointers from the moment they are created,
 * so early returns and exceptions release them.
 */
#include "core/jwk.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <climits>
#include <stdexcept>

#include "core/base64.hpp"

namespace glimmet::core {
namespace {

// Turns a free function into a deleter type without state, so the unique_ptr aliases below carry
// no extra function pointer.
template <auto Free>
struct Deleter {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};

using BnPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using ParamBldPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM_free>>;

// Bounds for keys from outside, enforced in from_jwk_components; generate and from_pem do not
// consult them.
constexpr int kMinModulusBits = 2048;
// Bounds the work an outside key can make us do per verification.
constexpr int kMaxModulusBits = 16384;
// OpenSSL refuses larger exponents on big moduli anyway; real keys use 65537.
constexpr int kMaxExponentBits = 64;

// Takes over the caller's reference. A null key becomes an empty pointer, which lets callers pass
// an OpenSSL result straight in and test it afterwards.
std::shared_ptr<EVP_PKEY> adopt(EVP_PKEY* key) {
  if (key == nullptr) return nullptr;
  return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// Failures leave entries on OpenSSL's per-thread error queue; outside input
// fails routinely, so drop them before they are blamed on a later, unrelated
// call (a TLS handshake on the same thread, say).
std::nullopt_t no_key() {
  ERR_clear_error();
  return std::nullopt;
}

// Reads the bytes as an unsigned big-endian number. Bad base64url, empty input and a failed
// allocation all give nullptr. The size check protects the narrowing to int that BN_bin2bn
// requires.
BnPtr bignum_from_base64url(std::string_view text) {
  const auto bytes = base64url_decode(text);
  if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  return BnPtr(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()),
                         static_cast<int>(bytes->size()), nullptr));
}

// Writes the shortest big-endian form, without leading zero bytes. The exponent 65537 is the bytes
// 01 00 01 and comes out as "AQAB".
std::string base64url_of(const BIGNUM& number) {
  std::string bytes(static_cast<std::size_t>(BN_num_bytes(&number)), '\0');
  BN_bn2bin(&number, reinterpret_cast<unsigned char*>(bytes.data()));
  return base64url_encode(bytes);
}

BnPtr rsa_param(const EVP_PKEY& key, const char* name) {
  // Starting from null makes OpenSSL allocate the number, and the returned pointer then owns it.
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(&key, name, &raw) != 1) {
    throw std::runtime_error(std::string("cannot read RSA parameter ") + name);
  }
  return BnPtr(raw);
}

// Builds a key that holds only the modulus and exponent. Returns nullptr on failure and leaves the
// error queue to the caller, since one caller reports nullopt and the other throws.
std::shared_ptr<EVP_PKEY> rsa_public_from(const BIGNUM& n, const BIGNUM& e) {
  ParamBldPtr builder(OSSL_PARAM_BLD_new());
  if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
    return nullptr;
  }
  // The builder keeps references to n and e until this call, so both numbers have to stay alive up
  // to here.
  ParamPtr params(OSSL_PARAM_BLD_to_param(builder.get()));
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) return nullptr;
  return adopt(raw);
}

// Absent members pass when `absent_ok`; present ones must be this exact string.
bool member_is(const nlohmann::json& object, const char* name, std::string_view expected,
               bool absent_ok) {
  const auto it = object.find(name);
  if (it == object.end()) return absent_ok;
  // The type test comes first because get_ref throws when the value is not a string.
  return it->is_string() && it->get_ref<const std::string&>() == expected;
}

// Screens one entry of a key set. Only kty has to be present; alg and use may be absent but must
// not name another purpose. An entry without a kid is kept with an empty id, whereas a kid that is
// not a string rules the entry out.
std::optional<Jwk> usable_jwk(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  if (!member_is(entry, "kty", "RSA", false) || !member_is(entry, "alg", "RS256", true) ||
      !member_is(entry, "use", "sig", true)) {
    return std::nullopt;
  }
  const auto kid = entry.find("kid");
  if (kid != entry.end() && !kid->is_string()) return std::nullopt;
  const auto n = entry.find("n");
  const auto e = entry.find("e");
  if (n == entry.end() || !n->is_string() || e == entry.end() || !e->is_string()) {
    return std::nullopt;
  }
  auto key = RsaPublicKey::from_jwk_components(n->get_ref<const std::string&>(),
                                               e->get_ref<const std::string&>());
  if (!key) return std::nullopt;
  // value() would throw on an alg that is not a string, but member_is has already ruled that out,
  // so the result is "RS256" or empty.
  return Jwk{kid == entry.end() ? std::string() : kid->get<std::string>(),
             entry.value("alg", std::string()), std::move(*key)};
}

}  // namespace

std::optional<RsaPublicKey> RsaPublicKey::from_jwk_components(std::string_view n_b64url,
                                                              std::string_view e_b64url) {
  const BnPtr n = bignum_from_base64url(n_b64url);
  const BnPtr e = bignum_from_base64url(e_b64url);
  if (!n || !e) return no_key();
  // Counts significant bits, so leading zero bytes cannot make a short modulus look long enough.
  const int n_bits = BN_num_bits(n.get());
  const int e_bits = BN_num_bits(e.get());
  // An RSA modulus is a product of odd primes and hence odd, and a valid exponent is odd too.
  // Requiring two bits excludes the exponents 0 and 1; the usual 65537 has 17.
  if (n_bits < kMinModulusBits || n_bits > kMaxModulusBits || !BN_is_odd(n.get()) || e_bits < 2 ||
      e_bits > kMaxExponentBits || !BN_is_odd(e.get())) {
    return std::nullopt;
  }
  auto key = rsa_public_from(*n, *e);
  if (!key) return no_key();
  return RsaPublicKey(std::move(key));
}

// Returns false for a wrong signature and for an OpenSSL failure alike, so the caller cannot tell
// them apart.
bool RsaPublicKey::verify_sha256(std::string_view data, std::string_view signature) const {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* key_ctx = nullptr;  // owned by ctx
  // The order matters: initialising fills key_ctx, which the padding call then uses. Each result
  // is compared with 1 because OpenSSL also reports errors as negative numbers, which would count
  // as true.
  const bool valid =
      ctx && key_ &&
      EVP_DigestVerifyInit(ctx.get(), &key_ctx, EVP_sha256(), nullptr, key_.get()) == 1 &&
      EVP_PKEY_CTX_set_rsa_padding(key_ctx, RSA_PKCS1_PADDING) == 1 &&
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) == 1;
  if (!valid) ERR_clear_error();
  return valid;
}

RsaPrivateKey RsaPrivateKey::generate(int bits) {
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
      EVP_PKEY_generate(ctx.get(), &raw) != 1) {
    ERR_clear_error();
    throw std::runtime_error("RSA key generation failed");
  }
  return RsaPrivateKey(adopt(raw));
}

std::optional<RsaPrivateKey> RsaPrivateKey::from_pem(std::string_view pem) {
  // BIO_new_mem_buf takes an int length, and a negative one would make it treat the text as
  // NUL-terminated.
  if (pem.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return no_key();
  // Without a callback OpenSSL would prompt on the terminal for the password
  // of an encrypted key; we refuse those instead.
  auto no_password = [](char*, int, int, void*) { return 0; };
  auto key = adopt(PEM_read_bio_PrivateKey(bio.get(), nullptr, no_password, nullptr));
  // PEM can hold other key types, such as elliptic curve keys. Those parse successfully and are
  // turned away here, with the shared pointer freeing them.
  if (!key || EVP_PKEY_is_a(key.get(), "RSA") != 1) return no_key();
  return RsaPrivateKey(std::move(key));
}

std::string RsaPrivateKey::to_pem() const {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    ERR_clear_error();
    throw std::runtime_error("cannot write RSA key as PEM");
  }
  char* data = nullptr;  // owned by bio
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The text is copied out before bio is destroyed and its buffer with it.
  return std::string(data, static_cast<std::size_t>(size));
}

// Signs in two passes: the first call has no output buffer and only reports the size needed, and
// the second writes the signature. A 2048-bit key gives 256 bytes.
std::string RsaPrivateKey::sign_sha256(std::string_view data) const {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* key_ctx = nullptr;  // owned by ctx
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t size = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), &key_ctx, EVP_sha256(), nullptr, key_.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(key_ctx, RSA_PKCS1_PADDING) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &size, bytes, data.size()) != 1) {
    ERR_clear_error();
    throw std::runtime_error("RS256 signing failed");
  }
  std::string signature(size, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, bytes,
                     data.size()) != 1) {
    ERR_clear_error();
    throw std::runtime_error("RS256 signing failed");
  }
  // The second call stores the length actually written in size, which may be below the first
  // figure.
  signature.resize(size);
  return signature;
}

// Exports only the modulus and exponent, so the result contains nothing private. The kid is
// written as given, and a parameter that cannot be read throws from rsa_param.
nlohmann::json RsaPrivateKey::public_jwk(std::string_view kid) const {
  const BnPtr n = rsa_param(*key_, OSSL_PKEY_PARAM_RSA_N);
  const BnPtr e = rsa_param(*key_, OSSL_PKEY_PARAM_RSA_E);
  return {{"kty", "RSA"}, {"alg", "RS256"},        {"use", "sig"},
          {"kid", kid},   {"n", base64url_of(*n)}, {"e", base64url_of(*e)}};
}

RsaPublicKey RsaPrivateKey::public_key() const {
  // A separate public-only key keeps the private half out of every copy that
  // is handed to verifiers.
  const BnPtr n = rsa_param(*key_, OSSL_PKEY_PARAM_RSA_N);
  // Both numbers are fresh copies owned here, so the new key shares nothing with the pair.
  const BnPtr e = rsa_param(*key_, OSSL_PKEY_PARAM_RSA_E);
  auto key = rsa_public_from(*n, *e);
  if (!key) {
    ERR_clear_error();
    throw std::runtime_error("cannot derive RSA public key");
  }
  return RsaPublicKey(std::move(key));
}

// Unusable entries are skipped one by one, so a valid document can produce a set of size zero.
// Entries keep their order, and repeated ids are all stored.
std::optional<JwkSet> JwkSet::parse(const nlohmann::json& jwks) {
  if (!jwks.is_object()) return std::nullopt;
  const auto keys = jwks.find("keys");
  if (keys == jwks.end() || !keys->is_array()) return std::nullopt;
  JwkSet set;
  for (const auto& entry : *keys) {
    if (auto jwk = usable_jwk(entry)) set.keys_.push_back(std::move(*jwk));
  }
  return set;
}

// The pointer refers to an element inside the set and must not outlive it. Entries without a kid
// are stored under an empty id, so looking up an empty string returns the first of them.
const Jwk* JwkSet::find(std::string_view kid) const {
  for (const auto& jwk : keys_) {
    if (jwk.kid == kid) return &jwk;
  }
  return nullptr;
}

}  // namespace glimmet::core
