/*
 * Draws random bytes from the kernel, encodes them as Base64url text for one sign-in attempt, and
 * derives the PKCE challenge from the encoded verifier.
 */
#include "auth/attempt_secrets.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "core/base64.hpp"
#include "core/sha256.hpp"

namespace glimmet::host::auth {

std::string secure_random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on from `filled` until the string is full.
  while (filled < count) {
    auto got = ::getrandom(bytes.data() + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source is unavailable");
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::string pkce_s256_challenge(const std::string& verifier) {
  // Hashes the verifier's encoded text, not the random bytes behind it, since PKCE defines the
  // challenge over the text that is sent later.
  auto digest = core::sha256(verifier);
  return core::base64url_encode(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

AttemptSecrets AttemptSecrets::generate() {
  AttemptSecrets secrets;
  secrets.state = core::base64url_encode(secure_random_bytes(32));
  secrets.nonce = core::base64url_encode(secure_random_bytes(32));
  // 64 bytes encode to 86 characters, within the 43 to 128 that PKCE allows.
  secrets.pkce_verifier = core::base64url_encode(secure_random_bytes(64));
  secrets.pkce_challenge = pkce_s256_challenge(secrets.pkce_verifier);
  return secrets;
}

}  // namespace glimmet::host::auth
