#pragma once
// SHA-256 digests through OpenSSL.

#include <array>
#include <string>
#include <string_view>

namespace glimmet::core {

std::array<unsigned char, 32> sha256(std::string_view data);

// The digest as 64 lower-case hex digits.
std::string sha256_hex(std::string_view data);

}  // namespace glimmet::core
