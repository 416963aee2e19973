#pragma once
// Password hashes: Argon2id in libsodium's self-describing string form, which
// carries its own salt and cost parameters.

#include <string>
#include <string_view>

namespace glimmet::cloud::auth {

// The hosted service's minimum.
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordBytes = 1024;

// Both take a noticeable moment and memory on purpose: call them off the
// server threads.
std::string hash_password(std::string_view password);
bool verify_password(std::string_view password, const std::string& hash);

}  // namespace glimmet::cloud::auth
