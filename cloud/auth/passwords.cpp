#include "cloud/auth/passwords.hpp"

#include <sodium.h>

#include <stdexcept>

namespace glimmet::cloud::auth {
namespace {

// Argon2id with 2 passes over 19 MiB: the widely recommended floor, which
// keeps a sign-in well under a tenth of a second here.
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 19u * 1024 * 1024;

void ensure_sodium() {
  // sodium_init is idempotent and thread-safe; it must run before any use.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

}  // namespace

std::string hash_password(std::string_view password) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), kOpsLimit, kMemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool verify_password(std::string_view password, const std::string& hash) {
  ensure_sodium();
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace glimmet::cloud::auth
