#pragma once
// The random values of one sign-in attempt, from the system's cryptographic
// random source, Base64url without padding.

#include <cstddef>
#include <string>

namespace glimmet::host::auth {

struct AttemptSecrets {
  std::string state;           // 32 bytes, 43 characters
  std::string nonce;           // 32 bytes, 43 characters
  std::string pkce_verifier;   // 64 bytes, 86 characters
  std::string pkce_challenge;  // S256 of the verifier, 43 characters

  static AttemptSecrets generate();
};

// `count` bytes from the system's random source; throws if it has none.
std::string secure_random_bytes(std::size_t count);

// Base64url (no padding) of the SHA-256 of the verifier's text.
std::string pkce_s256_challenge(const std::string& verifier);

}  // namespace glimmet::host::auth
